#pragma once

#include <QStringList>

namespace qv {

// The program's way in and out: one instance per machine, the account set, the login, the main window,
// and a restart on request.
class StartUp
{
public:
    // Runs the whole program; returns the process exit code.
    static int run(int argc, char** argv);
};

} // namespace qv

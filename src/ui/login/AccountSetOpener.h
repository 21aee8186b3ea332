#pragma once

#include <QString>
#include <functional>

namespace qv {

class Messenger;

// Opens the account set chosen at start as the program's data module does: the wait window shows while
// the connection is made (a LAN or cloud server can take seconds) and reads "正在载入软件环境信息..."
// while the settings load (which creates SysSet.ini when it is missing). A failure is shown in an error
// box; the caller then offers the server settings where the mode calls for them.
class AccountSetOpener
{
public:
    static inline const QString kLoadingSettings = QStringLiteral("正在载入软件环境信息...");

    // `connect` attaches the account set, `loadSettings` reads the settings (Session::initVar). True when
    // both ran through.
    static bool open(Messenger& messenger, const std::function<void()>& connect,
                     const std::function<void()>& loadSettings);
};

} // namespace qv

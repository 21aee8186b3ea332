#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"

#include "core/Error.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>

// qvkc: the command-line companion of the inventory program. It works on the same program folder
// (SysSet.ini, data/) as the desktop program; see `qvkc help`.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList words = QCoreApplication::arguments().mid(1);

    // "--home DIR" may stand anywhere; it is taken out before the words are dispatched.
    QString home;
    QString homeProblem;
    try {
        home = qv::ProgramFolder::resolve(words);
    } catch (const qv::Error& e) {
        homeProblem = e.message();
    }

    qv::kc::CommandRegistry registry;
    qv::kc::addAllCommands(registry);
    qv::kc::CommandContext context(home, homeProblem, registry);
    return registry.run(words, context);
}

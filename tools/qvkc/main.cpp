#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"

#include "core/Error.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

// qvkc: the command-line companion of the inventory program. It works on the same program folder
// (SysSet.ini, data/) as the desktop program; see `qvkc help`.
int main(int argc, char* argv[])
{
    // Printing lays text out with fonts, which needs the GUI application; without a display it runs on the
    // offscreen platform. Every other command stays a plain console program.
    std::unique_ptr<QCoreApplication> app;
    bool draws = false;
    for (int i = 1; i < argc; ++i) {
        const QString word = QString::fromLocal8Bit(argv[i]);
        if (word == QStringLiteral("--pdf") || word.startsWith(QStringLiteral("--pdf=")) || word == QStringLiteral("print"))
            draws = true;
    }
    if (draws) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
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

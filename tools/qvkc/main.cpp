#include "CommandLine.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

// qvkc: the command-line companion of the inventory program. It works on the same program folder
// (SysSet.ini, data/) as the desktop program; see `qvkc help`.
int main(int argc, char* argv[])
{
    // Printing lays text out with fonts, which needs the GUI application; without a display it runs on the
    // offscreen platform. Every other command stays a plain console program.
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    std::unique_ptr<QCoreApplication> app;
    if (qv::kc::commandLineDraws(raw)) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return qv::kc::runCommandLine(QCoreApplication::arguments().mid(1));
}

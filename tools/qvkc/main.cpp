#include "CommandLine.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace {

QtMessageHandler g_previous = nullptr;

// The GUI application asks for the session's runtime folder, which a console or service session often
// lacks; Qt then takes one of its own and says so on every run. That notice is not the user's concern.
void withoutRuntimeNotice(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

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
        g_previous = qInstallMessageHandler(withoutRuntimeNotice);
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    return qv::kc::runCommandLine(QCoreApplication::arguments().mid(1));
}

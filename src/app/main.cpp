#include "core/Error.h"
#include "core/ProgramFolder.h"
#include "services/LocalAccountSets.h"
#include "services/Session.h"
#include "services/Settings.h"
#include "ui/TfrmMsgDialog.h"
#include "ui/UiFont.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

// Start-up on the embedded default: the program folder gets its settings, the registry, the template and a
// ready account set, which is then opened. The account-set dialog, the login and the real main window are
// the next steps of the start-up sequence.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane库存管理软件"));
    qv::applyProgramFont(app);

    try {
        QStringList args = QCoreApplication::arguments();
        const QString home = qv::ProgramFolder::resolve(args);
        const qv::Settings settings = qv::Settings::load(home);
        qv::LocalAccountSets sets(home, settings.defaultDBPassword);
        const QString name = sets.ensureDefaultAccountSet();

        qv::Session session(home);
        session.openLocal(name);
        session.initVar();

        QMainWindow window;
        window.setWindowTitle(QStringLiteral("Quorvane库存管理软件 - 【%1】").arg(session.company().name));
        auto* label = new QLabel(QStringLiteral("账套“%1”已就绪。\n程序文件夹：%2").arg(name, home));
        label->setAlignment(Qt::AlignCenter);
        window.setCentralWidget(label);
        window.statusBar()->showMessage(QStringLiteral("当前帐套：%1    单机版").arg(name));
        window.resize(1024, 700);
        window.show();
        return app.exec();
    } catch (const qv::Error& e) {
        qv::TfrmMsgDialog::error(e.message());
        return 1;
    }
}

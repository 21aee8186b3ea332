// Measures the work between a successful login and a painted main window with its home page, on a small
// account set: loading the operator's rights, building the menu, status bar and home page, showing them.
// Run with QT_QPA_PLATFORM=offscreen (or under Xvfb). Prints the median and the spread of N runs.

#include "core/Error.h"
#include "services/accountsets/AccountSetFactory.h"
#include "data/DatabaseBuilder.h"
#include "services/session/LoginService.h"
#include "services/session/Session.h"
#include "ui/dialogs/DialogMessenger.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, QByteArray(argv[i + 1]).toInt());

    QTemporaryDir home;
    QDir().mkpath(home.path() + "/data");
    qv::db::ConnectionParams p;
    p.database = home.path() + "/data/bench.FDB";
    qv::AccountSetFactory::create(p);

    qv::Session session(home.path());
    session.openLocal("bench");
    session.initVar();
    const auto login = qv::LoginService(session.connection()).login("admin", "");
    if (!login.ok) {
        std::fprintf(stderr, "login failed\n");
        return 1;
    }
    session.curUserCode = login.userCode;
    session.curUserName = login.userName;
    // An ordinary operator, so that rights are really read and applied.
    session.connection().exec("INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, "
                              "IFFORM, CANPOP) SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 "
                              "FROM ZLFUNMODULE");
    session.curUserCode = QStringLiteral("E00001");

    qv::DialogMessenger messenger;
    QList<double> ms;
    for (int i = 0; i < runs + 1; ++i) {
        QElapsedTimer t;
        t.start();
        session.rights.load(session.connection(), session.curUserCode);
        auto* window = new qv::MainWindow(session, messenger);
        window->showHomePage();
        window->resize(1366, 768);
        window->show();
        QApplication::processEvents();
        window->grab(); // make sure it is painted
        const double elapsed = t.nsecsElapsed() / 1e6;
        window->closeWithoutAsking();
        delete window;
        QApplication::processEvents();
        if (i > 0) // the first run warms caches and fonts; it is reported apart
            ms.append(elapsed);
        else
            std::printf("first run (cold fonts and caches): %.1f ms\n", elapsed);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("login to painted main window with home page, %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
                int(ms.size()), ms[ms.size() / 2], ms.first(), ms.last());
    return 0;
}

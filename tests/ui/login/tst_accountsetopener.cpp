#include "ScriptedMessenger.h"
#include "TestSupport.h"

#include "core/Error.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/login/AccountSetOpener.h"

#include <QApplication>
#include <QFile>
#include <QTest>

using qv::AccountSetOpener;
using qv::WaitWindow;

class TstAccountSetOpener : public QObject
{
    Q_OBJECT

    static QString waitShown()
    {
        const WaitWindow* w = WaitWindow::current();
        return w && w->isVisible() ? w->waitText() : QStringLiteral("<none>");
    }

private Q_SLOTS:
    // The wait window shows while the connection opens, then reads "正在载入软件环境信息..." while the
    // settings load; SysSet.ini appears only with the settings, after the account set was opened.
    void waitWindowAndSettingsFile()
    {
        qvtest::TempHome home;
        qvtest::createAccountSet(home, QStringLiteral("set"));
        QFile::remove(qv::Settings::fileName(home.path()));
        // what the start reads before the account-set dialog leaves the folder as it is
        QCOMPARE(qv::Settings::read(home.path()).countSet, QStringLiteral("0."));
        QVERIFY(!QFile::exists(qv::Settings::fileName(home.path())));

        qv::Session session(home.path());
        qvtest::ScriptedMessenger messenger;
        QStringList seen;
        const bool opened = AccountSetOpener::open(
            messenger,
            [&] {
                seen << waitShown();
                seen << QString::number(QFile::exists(qv::Settings::fileName(home.path())));
                session.openLocal(QStringLiteral("set"));
            },
            [&] {
                seen << waitShown();
                session.initVar();
            });
        QVERIFY(opened);
        QCOMPARE(seen,
                 QStringList({WaitWindow::defaultText(), "0", QStringLiteral("正在载入软件环境信息...")}));
        QVERIFY(QFile::exists(qv::Settings::fileName(home.path())));
        QCOMPARE(WaitWindow::current(), nullptr);
        QVERIFY(messenger.shown.isEmpty());
    }

    // A connection that fails: one error box, no wait window left behind, no settings loaded.
    void failureIsShownOnce()
    {
        qvtest::ScriptedMessenger messenger;
        bool loaded = false;
        const bool opened = AccountSetOpener::open(
            messenger, [] { throw qv::Error(QStringLiteral("无法连接到服务器")); }, [&] { loaded = true; });
        QVERIFY(!opened);
        QVERIFY(!loaded);
        QCOMPARE(WaitWindow::current(), nullptr);
        QCOMPARE(messenger.shown.size(), 1);
        QCOMPARE(messenger.lastKind(), QStringLiteral("error"));
        QCOMPARE(messenger.last(), QStringLiteral("无法连接到服务器"));
    }
};

QTEST_MAIN(TstAccountSetOpener)
#include "tst_accountsetopener.moc"

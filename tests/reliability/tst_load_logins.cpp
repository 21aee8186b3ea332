#include "TestSupport.h"
#include "core/Error.h"
#include "services/session/LoginService.h"
#include "services/session/PasswordHash.h"

#include <QMutex>
#include <QTest>
#include <QThread>
#include <atomic>
#include <barrier>

using namespace qv;

// Many workstations start at once and log in as the same operator whose password is still stored in
// clear text (a new account set's admin): each login replaces it by a hash. The logins must all succeed,
// whoever rewrites the row first.
class TestLoadLogins : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;
    db::ConnectionParams params;

private Q_SLOTS:
    void initTestCase() { params.database = qvtest::createAccountSet(home); }

    void simultaneousFirstLoginsAllSucceed()
    {
        constexpr int kClients = 6;
        constexpr int kRounds = 8;
        db::Connection admin(params);
        admin.open();
        std::atomic<int> refused{0};
        QStringList errors;
        QMutex errorsLock;
        std::barrier start(kClients);
        QList<QThread*> threads;
        for (int w = 0; w < kClients; ++w) {
            threads.append(QThread::create([&, w] {
                db::Connection c(params);
                c.open();
                for (int round = 0; round < kRounds; ++round) {
                    if (w == 0)
                        admin.exec("UPDATE ZlUserInfo SET UserPassWord = '' WHERE UserCode = 'admin'");
                    start.arrive_and_wait();
                    try {
                        if (!LoginService(c).login("admin", "").ok)
                            ++refused;
                    } catch (const Error& e) {
                        QMutexLocker lock(&errorsLock);
                        errors << e.message();
                    }
                    start.arrive_and_wait();
                }
            }));
            threads.last()->start();
        }
        for (QThread* t : threads) {
            QVERIFY(t->wait(120000));
            delete t;
        }
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QCOMPARE(refused.load(), 0);
        // The row ends hashed, and the hash still opens.
        const QString stored = admin.queryOne("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode = 'admin'")->text("USERPASSWORD");
        QVERIFY(PasswordHash::isHash(stored));
        QVERIFY(LoginService(admin).login("admin", "").ok);
        QVERIFY(!LoginService(admin).login("admin", "wrong").ok);
    }
};

QTEST_GUILESS_MAIN(TestLoadLogins)
#include "tst_load_logins.moc"

/*
 * Runs qvkc's command layer in this process to check two things about bill commands. A transfer is
 * refused when it goes from a warehouse to itself or has no receiving warehouse. A partner given
 * by its code fills the bill's partner columns. All runs share one temporary home set up once by
 * initTestCase, so rows stored by one test stay there for the next. Each test counts or reads the
 * database itself by opening a session on the local account set.
 */
#include "QvkcRunner.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "services/session/Session.h"

#include <QTemporaryFile>
#include <QTest>

// The bill commands of qvkc keep the rules the entry forms keep.
class TestQvkcBills : public QObject
{
    Q_OBJECT

    qvtest::TempHome m_home;

    using Outcome = qvtest::QvkcOutcome;
    // Every command gets --home pointing at the same temporary home, so all runs see one database.
    Outcome run(const QStringList& arguments) const
    {
        return qvtest::runQvkcInProcess(QStringList{QStringLiteral("--home"), m_home.path()} + arguments);
    }
    // Opens a fresh session on each call and counts rows of the given text, which is pasted right
    // after FROM, so a caller may append a WHERE clause, as the partner test does.
    qint64 count(const QString& table)
    {
        qv::Session session(m_home.path());
        session.openLocal(QStringLiteral("我的账套"));
        return session.connection()
            .queryOne(QStringLiteral("SELECT COUNT(*) FROM ") + table)
            ->at(0)
            .toInteger();
    }

private Q_SLOTS:
    // The class command prints the new class id; trimmed, that is what --class takes for the
    // product. Two warehouses are added so a valid transfer has a distinct warehouse to go to.
    void initTestCase()
    {
        const Outcome o = run({"init"});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        const Outcome cls = run({"class", "add", "ZlSpClass", "五金"});
        QVERIFY2(cls.status == 0, qPrintable(cls.err));
        const Outcome product = run({"product", "add", "螺丝", "--code", "P1", "--class", cls.out.trimmed()});
        QVERIFY2(product.status == 0, qPrintable(product.err));
        for (const char* warehouse : {"A仓", "B仓"}) {
            const Outcome added = run({"warehouse", "add", warehouse, "--keeper", "张三"});
            QVERIFY2(added.status == 0, qPrintable(added.err));
        }
    }

    void transferWarehouses_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::newRow("same warehouse")
            << R"({"handler":"张三","out_warehouse":"A仓","in_warehouse":"A仓","lines":[{"code":"P1","qty":1}]})"
            << "调出与调入仓库不能相同";
        // A receiving name with spaces around it must still be caught as the same warehouse.
        QTest::newRow("same after trimming")
            << R"({"handler":"张三","out_warehouse":"A仓","in_warehouse":" A仓 ","lines":[{"code":"P1","qty":1}]})"
            << "调出与调入仓库不能相同";
        // the entry form's words for the missing field
        QTest::newRow("no receiving warehouse")
            << R"({"handler":"张三","out_warehouse":"A仓","lines":[{"code":"P1","qty":1}]})"
            << "请选择调入仓库";
        QTest::newRow("two warehouses")
            << R"({"handler":"张三","out_warehouse":"A仓","in_warehouse":"B仓","lines":[{"code":"P1","qty":1}]})"
            << "";
    }
    void transferWarehouses()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        // The bill is read from a file, so each data row writes its JSON to a temporary file,
        // removed when file goes out of scope.
        QTemporaryFile file(QDir::tempPath() + "/qv-bill-XXXXXX.json");
        QVERIFY(file.open());
        file.write(json.toUtf8());
        file.close();
        // Taken before the run because rows stored by earlier data rows stay in the table; the
        // check is on a difference of one or none.
        const qint64 before = count("DBBILL");
        const Outcome o = run({"bill", "add", "DB", file.fileName()});
        if (message.isEmpty()) {
            QVERIFY2(o.status == 0, qPrintable(o.err));
            // A stored transfer prints its new bill code, which starts with DB.
            QVERIFY2(o.out.startsWith("DB"), qPrintable(o.out));
            QCOMPARE(count("DBBILL"), before + 1);
            return;
        }
        // A refusal is any nonzero status; the message must carry the form's words and the row
        // count must not move.
        QVERIFY2(o.status > 0, qPrintable(o.out + o.err));
        QVERIFY2(o.err.contains(message), qPrintable(o.err));
        QCOMPARE(count("DBBILL"), before);
    }

    // A partner given by its code brings its name and contact details onto the bill, as the form's picker
    // does; what the file says itself is kept.
    void partnerByCodeBringsItsDetails_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("expected"); // CUSNAME|CUSADDR|CUSPHONE|CUSMAN
        QTest::newRow("code alone") << ""
                                    << "江北超市|江北路1号|555-1234|周六";
        QTest::newRow("own name and phone") << R"("partner_name":"临时名","phone":"110",)"
                                            << "临时名|江北路1号|110|周六";
    }
    void partnerByCodeBringsItsDetails()
    {
        QFETCH(QString, extra);
        QFETCH(QString, expected);
        // The test runs once per data row against the same home, so the partner and its class are
        // added only on the first pass.
        if (count("ZLCUSTOM WHERE CUSCODE='C9'") == 0) {
            const Outcome cls = run({"class", "add", "ZlCustomClass", "客户"});
            QVERIFY2(cls.status == 0, qPrintable(cls.err));
            const Outcome partner =
                run({"partner", "add", "江北超市", "--code", "C9", "--class", cls.out.trimmed(), "--addr",
                     "江北路1号", "--phone", "555-1234", "--contact", "周六"});
            QVERIFY2(partner.status == 0, qPrintable(partner.err));
        }
        QTemporaryFile file(QDir::tempPath() + "/qv-bill-XXXXXX.json");
        QVERIFY(file.open());
        // extra ends with a comma, so it slots in before lines and the JSON stays valid whether
        // extra is empty or not.
        file.write(
            QStringLiteral(
                R"({"handler":"张三","type":"采购入库","warehouse":"A仓","partner_code":"C9",%1"lines":[{"code":"P1","qty":1,"price":2}]})")
                .arg(extra)
                .toUtf8());
        file.close();
        const Outcome o = run({"bill", "add", "RK", file.fileName()});
        QVERIFY2(o.status == 0, qPrintable(o.err));
        qv::Session session(m_home.path());
        session.openLocal(QStringLiteral("我的账套"));
        // The bill code printed by bill add picks out the stored row.
        const auto row = session.connection().queryOne(
            QStringLiteral("SELECT CUSNAME, CUSADDR, CUSPHONE, CUSMAN FROM BUSBILL WHERE BILLCODE=?"),
            {o.out.trimmed()});
        QVERIFY(row);
        // Joined with bars to match the expected column order; in the second row the file's own
        // name and phone win, while the address and contact still come from the partner.
        QCOMPARE(QStringList(
                     {row->text("CUSNAME"), row->text("CUSADDR"), row->text("CUSPHONE"), row->text("CUSMAN")})
                     .join('|'),
                 expected);
    }
};

// Only a core application is started, as no test here prints.
QTEST_GUILESS_MAIN(TestQvkcBills)
#include "tst_qvkc_bills.moc"

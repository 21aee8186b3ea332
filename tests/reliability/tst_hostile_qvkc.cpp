// Hostile text through every text option of qvkc, run through its command layer in this process: base data
// added with the text in every field and listed back through the searches, bills from JSON with the text in
// every text field, reports filtered and the stock view searched with it. Each command either keeps the text
// as plain text and finds it again, or refuses it with a clear message (exit status 1); none crashes, and the
// tables keep their rows. A command line cannot carry NUL or a lone surrogate, so those two texts are left to
// tst_hostile_stores. One text of each kind also travels through the program itself (its own argument
// decoding).
#include "HostileText.h"
#include "QvkcRunner.h"
#include "TestSupport.h"

#include "data/Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using qvtest::clearMessage;
using qvtest::storedForm;

using Outcome = qvtest::QvkcOutcome;

class TestHostileQvkc : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    QString accountSet;
    std::unique_ptr<qvtest::WarmDatabases> warm; // while the command lines run in this process
    int serial = 0;

    Outcome run(const QStringList& arguments) const
    {
        return qvtest::runQvkcInProcess(QStringList{QStringLiteral("--home"), home->path()} + arguments);
    }

    // Exit 0, or exit 1 with a clear message; false for the refusal.
    bool keptOrRefused(const Outcome& o, const qvtest::HostileText& h, const char* what)
    {
        [&] { QVERIFY2(o.status == 0 || o.status == 1, qPrintable(QStringLiteral("%1: status %2 %3").arg(what).arg(o.status).arg(o.err))); }();
        if (o.status == 1)
            [&] { QVERIFY2(clearMessage(o.err), qPrintable(QString::fromLatin1(what) + ": " + o.err)); }();
        if (o.status == 0) {
            [&] { QVERIFY2(!h.tooLong, what); }();
            [&] { QVERIFY2(qvtest::storable(h.text), what); }();
        }
        return o.status == 0;
    }

    QJsonArray listJson(const QStringList& arguments)
    {
        const Outcome o = run(arguments + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
        [&] { QVERIFY2(o.status == 0, qPrintable(arguments.join(' ').left(80) + ": " + o.err)); }();
        return QJsonDocument::fromJson(o.out.toUtf8()).array();
    }

    static bool hasRow(const QJsonArray& rows, const QString& key, const QString& value)
    {
        for (const QJsonValue& v : rows)
            if (v.toObject().value(key).toString() == value)
                return true;
        return false;
    }

    // Row counts of every table, read after the commands have finished.
    QMap<QString, qint64> counts()
    {
        qv::db::ConnectionParams p;
        p.database = home->path() + QStringLiteral("data/") + accountSet + QStringLiteral(".FDB");
        qv::db::Connection con(p);
        con.open();
        QMap<QString, qint64> out;
        for (const qv::db::Row& t : con.query(QStringLiteral(
                 "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0)=0 "
                 "AND RDB$VIEW_BLR IS NULL"))) {
            const QString name = t.at(0).toText();
            out.insert(name, con.queryOne(QStringLiteral("SELECT COUNT(*) FROM ") + name)->at(0).toInteger());
        }
        con.close();
        return out;
    }

    void checkCounts(const QMap<QString, qint64>& before, const QMap<QString, qint64>& grown)
    {
        const QMap<QString, qint64> after = counts();
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (it.key() != QLatin1String("TABLE_EX2"))
                QVERIFY2(after.value(it.key()) == it.value() + grown.value(it.key()), qPrintable(it.key()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        home = std::make_unique<qvtest::TempHome>();
        const Outcome init = run({QStringLiteral("init")});
        QCOMPARE(init.status, 0);
        accountSet = init.out.trimmed().split('\n').first().trimmed();
        for (const char* table : {"ZlSpClass", "ZlCustomClass", "ZlEmployeeClass"})
            QCOMPARE(run({QStringLiteral("class"), QStringLiteral("add"), QLatin1String(table), QStringLiteral("类")}).status, 0);
        QCOMPARE(run({"warehouse", "add", "总仓", "--keeper", "张三"}).status, 0);
        QCOMPARE(run({"product", "add", "苹果", "--code", "P0", "--class", "1"}).status, 0);
    }

    // One text of each kind through the program's own command line (quotes, line breaks, control characters,
    // several scripts, characters beyond the BMP, beyond the widest column): added by the program and found
    // again, or refused clearly. Every text goes through the command layer in texts().
    void throughTheProgram()
    {
        warm.reset();
        static const QSet<QByteArray> kinds = {"sql quotes",    "line breaks", "controls",
                                               "mixed scripts", "emoji",       "beyond width"};
        const auto texts = qvtest::hostileTexts();
        int through = 0;
        for (int i = 0; i < texts.size(); ++i) {
            const qvtest::HostileText& h = texts[i];
            if (!kinds.contains(h.tag))
                continue;
            ++through;
            const QString code = QStringLiteral("R%1").arg(i);
            const QStringList prefix{QStringLiteral("--home"), home->path()};
            const Outcome added = qvtest::runQvkcProcess(
                prefix + QStringList{"product", "add", h.text, "--code", code, "--class", "1", "--note", h.text});
            if (!keptOrRefused(added, h, h.tag))
                continue;
            const Outcome listed = qvtest::runQvkcInProcess(prefix + QStringList{"product", "list", "--field", "SPCODE",
                                                                                 "--search", code, "--match", "equals",
                                                                                 "--format", "json"});
            QVERIFY2(listed.status == 0, qPrintable(listed.err));
            const QJsonArray rows = QJsonDocument::fromJson(listed.out.toUtf8()).array();
            QCOMPARE(rows.size(), 1);
            QCOMPARE(rows.first().toObject().value("name").toString(), storedForm(h.text));
            QCOMPARE(rows.first().toObject().value("note").toString(), storedForm(h.text));
        }
        QCOMPARE(through, int(kinds.size()));
    }

    void texts_data()
    {
        QTest::addColumn<int>("index");
        const auto texts = qvtest::hostileTexts();
        for (int i = 0; i < texts.size(); ++i) {
            if (texts[i].text.contains(QChar(0)) || texts[i].text.contains(QChar(0xD800)))
                continue;
            QTest::newRow(texts[i].tag) << i;
        }
    }
    void texts()
    {
        QFETCH(int, index);
        if (!warm)
            warm = std::make_unique<qvtest::WarmDatabases>(
                QStringList{home->file(QStringLiteral("data/") + accountSet + QStringLiteral(".FDB")),
                            home->file(QStringLiteral("data/MUTILDB.FDB"))});
        const qvtest::HostileText h = qvtest::hostileTexts().at(index);
        const QString t = h.text;
        const QString n = QString::number(++serial);
        auto before = counts();

        // Products: every text option, then every search of the list.
        const QString product = QStringLiteral("Q") + n;
        bool kept = keptOrRefused(run({"product", "add", t, "--code", product, "--class", "1", "--model", t, "--unit", t,
                                       "--brand", t, "--color", t, "--barcode", t, "--note", t}),
                                  h, "product add");
        // A kept product's unit joins the unit list.
        checkCounts(before, {{QStringLiteral("ZLSPINFO"), kept ? 1 : 0}, {QStringLiteral("ZLTYPE"), kept ? 1 : 0}});
        // Two searches here (every search field of every list is covered by tst_hostile_stores).
        for (const auto& [field, match] : {std::pair{"SPNAME", "contains"}, std::pair{"SPNOTE", "equals"}}) {
            {
                const Outcome o = run({"product", "list", "--field", field, "--search", t, "--match", match,
                                       "--page-size", "500", "--format", "json"});
                if (!kept) {
                    QVERIFY2(o.status == 0 || (o.status == 1 && clearMessage(o.err)), qPrintable(o.err));
                    continue;
                }
                QVERIFY2(o.status == 0, qPrintable(o.err));
                const QJsonArray rows = QJsonDocument::fromJson(o.out.toUtf8()).array();
                QVERIFY2(hasRow(rows, QStringLiteral("code"), product), field);
                for (const QJsonValue& v : rows)
                    if (v.toObject().value("code").toString() == product)
                        for (const char* key : {"name", "model", "unit", "brand", "color", "barcode", "note"})
                            QCOMPARE(v.toObject().value(QLatin1String(key)).toString(), storedForm(t));
            }
        }

        // Partners, employees, warehouses, lookup lists.
        before = counts();
        const QString partner = QStringLiteral("K") + n;
        kept = keptOrRefused(run({"partner", "add", t, "--code", partner, "--class", "1", "--contact", t, "--phone", t,
                                  "--addr", t, "--fax", t, "--email", t, "--url", t, "--bank", t, "--acc-no", t,
                                  "--tax-no", t, "--note", t}),
                             h, "partner add");
        if (kept) {
            const QJsonArray rows = listJson({"partner", "list", "--field", "CUSNAME", "--search", t, "--page-size", "500"});
            QVERIFY(hasRow(rows, QStringLiteral("code"), partner));
            QVERIFY(hasRow(rows, QStringLiteral("name"), storedForm(t)));
        }
        const QString employee = QStringLiteral("E") + n;
        const bool keptEmployee = keptOrRefused(run({"employee", "add", t, "--code", employee, "--class", "1", "--sex",
                                                     "男性", "--phone", t, "--addr", t, "--note", t}),
                                                h, "employee add");
        if (keptEmployee) {
            const QJsonArray rows = listJson({"employee", "list", "--field", "EMPNAME", "--search", t, "--match", "equals"});
            QVERIFY(hasRow(rows, QStringLiteral("code"), employee));
        }
        const QString warehouse = t + n;
        const bool keptWarehouse =
            keptOrRefused(run({"warehouse", "add", warehouse, "--keeper", t, "--addr", t, "--phone", t, "--note", t}), h,
                          "warehouse add");
        if (keptWarehouse)
            QVERIFY(hasRow(listJson({"warehouse", "list"}), QStringLiteral("name"), storedForm(warehouse)));
        const bool keptLookup = keptOrRefused(run({"lookup", "add", "1", t}), h, "lookup add");
        if (keptLookup)
            QVERIFY(hasRow(listJson({"lookup", "list", "1"}), QStringLiteral("name"), storedForm(t)));
        checkCounts(before, {{QStringLiteral("ZLCUSTOM"), kept ? 1 : 0},
                             {QStringLiteral("ZLEMPLOYEE"), keptEmployee ? 1 : 0},
                             {QStringLiteral("ZLCKINFO"), keptWarehouse ? 1 : 0},
                             {QStringLiteral("ZLTYPE"), keptLookup ? 1 : 0}});

        // Reports and the stock view filtered by the text: an answer (no row holds it) or a clear refusal.
        before = counts();
        for (const QStringList& report : {QStringList{"report", "partner-ledger", "--partner", t, "--warehouse", t},
                                          QStringList{"report", "stock", "--search-field", "SPNAME", "--search", t},
                                          QStringList{"stock", "list", "--warehouse", t}}) {
            const Outcome o = run(report + QStringList{"--format", "json"});
            QVERIFY2(o.status == 0 || (o.status == 1 && clearMessage(o.err)),
                     qPrintable(report.mid(0, 2).join(' ') + QStringLiteral(": %1 ").arg(o.status) + o.err));
            if (o.status == 0 && h.text == QLatin1String("' OR '1'='1"))
                QVERIFY2(!o.out.contains(QLatin1String("P0")), qPrintable(report.mid(0, 2).join(' ')));
        }

        // A bill from JSON with the text in every text field, shown back as it was kept.
        QJsonObject bill{{"warehouse", "总仓"}, {"handler", t}, {"note", t}, {"my_code", t}, {"partner_name", t},
                         {"partner_code", t}, {"address", t}, {"phone", t}, {"contact", t}, {"type", t},
                         {"settlement", t}, {"order_code", t}, {"invoice_code", t},
                         {"lines", QJsonArray{QJsonObject{{"code", "P0"}, {"qty", "2"}, {"price", "3"}, {"note", t}}}}};
        const QString file = home->file(QStringLiteral("bill") + n + QStringLiteral(".json"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QJsonDocument(bill).toJson());
        }
        const Outcome added = run({"bill", "add", "RK", file});
        const bool keptBill = keptOrRefused(added, h, "bill add");
        checkCounts(before, {{QStringLiteral("BUSBILL"), keptBill ? 1 : 0}, {QStringLiteral("BUSBILL_2"), keptBill ? 1 : 0}});
        if (keptBill) {
            const QString code = added.out.trimmed().split('\n').last().trimmed();
            const Outcome shown = run({"bill", "show", code});
            QCOMPARE(shown.status, 0);
            const QJsonObject back = QJsonDocument::fromJson(shown.out.toUtf8()).object();
            for (const char* key : {"handler", "note", "my_code", "partner_name"})
                QCOMPARE(back.value(QLatin1String(key)).toString(), storedForm(t));
            QCOMPARE(back.value("lines").toArray().first().toObject().value("note").toString(), storedForm(t));
        }
    }
};

QTEST_GUILESS_MAIN(TestHostileQvkc)
#include "tst_hostile_qvkc.moc"

/*
 * Tests ProductStore, which keeps products in ZLSPINFO and reaches copies of their data in
 * STOCKINFO and the bill-line tables. Every test gets a fresh temporary home, account set and
 * session from init, plus a product class cls that product() puts on each product it builds.
 * Helpers read single values straight from the database, so each check sees what was stored and
 * not only what the store returned. The tests cover refusals under the store's options, rounding
 * and quick codes on add, and auto codes. They also cover which copies an update rewrites, the
 * unit list, in-use checks, removal that fails as a whole, code renames across tables with
 * rollback, batch setters over more codes than one IN list takes, search matching and field
 * checks, and class-tree filtering with paging.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "core/TextUtil.h"
#include "data/Transaction.h"
#include "services/basedata/ClassTreeService.h"
#include "services/basedata/ProductStore.h"
#include "services/session/Session.h"

#include <QTest>
#include <functional>

using namespace qv;
using namespace qv::db;

class TestProductStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<qvtest::TempHome> home;
    std::unique_ptr<Session> session;
    qint64 cls = 0;
    Connection& con() { return session->connection(); }

    // Every product built here starts in class cls; model defaults to empty.
    Product product(const QString& code, const QString& name, const QString& model = {})
    {
        Product p;
        p.code = code;
        p.name = name;
        p.model = model;
        p.classId = cls;
        return p;
    }
    // A classId of -1 keeps cls, and any value from 0 up replaces it. The product is added by
    // "tester" with default options.
    void addProduct(const QString& code, const QString& name, qint64 classId = -1)
    {
        Product p = product(code, name);
        if (classId >= 0)
            p.classId = classId;
        ProductStore(con()).add(p, "tester", {});
    }
    QString text(const QString& sql, const Params& ps = {})
    {
        const auto r = con().queryOne(sql, ps);
        return r ? r->at(0).toText() : QStringLiteral("<none>");
    }
    int count(const QString& sql, const Params& ps = {})
    {
        return int(con().queryOne(sql, ps)->at(0).toInteger());
    }
    static QStringList codes(const ProductPage& page)
    {
        QStringList out;
        for (const Product& p : page.rows)
            out << p.code;
        return out;
    }

    // Every column of a product by name, so that a comparison names the column that differs.
    static QStringList fields(const Product& p)
    {
        // An unset classId reads as "none". Decimals go through toString, which shows their full
        // scale, so 5.55 reads back as 5.5500 in the comparison below.
        return {"code=" + p.code,
                "name=" + p.name,
                "barcode=" + p.barcode,
                "model=" + p.model,
                "brand=" + p.brand,
                "color=" + p.color,
                "unit=" + p.unit,
                "note=" + p.note,
                "classId=" + (p.classId ? QString::number(*p.classId) : QStringLiteral("none")),
                "inPrice=" + p.inPrice.toString(),
                "outPrice=" + p.outPrice.toString(),
                "high=" + p.high.toString(),
                "low=" + p.low.toString(),
                QStringLiteral("inUse=") + (p.inUse ? "true" : "false"),
                "imCode=" + p.imCode,
                "inputDate=" + p.inputDate,
                "lastDate=" + p.lastDate,
                "operMan=" + p.operMan};
    }
    QString stockCopy(const QString& code)
    {
        return text("SELECT SPNAME || '|' || SPKG || '|' || SPDW || '|' || SPSN || '|' || SPPINPAI || '|' || "
                    "SPCOLOR FROM STOCKINFO WHERE SPCODE=?",
                    {code});
    }

private Q_SLOTS:
    void init()
    {
        home = std::make_unique<qvtest::TempHome>();
        qvtest::createAccountSet(*home, "set");
        session = std::make_unique<Session>(home->path());
        session->openLocal("set");
        // Every product added through product() or addProduct() belongs to this class unless told
        // otherwise.
        cls = ClassTreeService(con()).addClass(ClassTreeService::Tree::Product, 0, "水果");
    }
    void cleanup()
    {
        session.reset();
        home.reset();
    }

    void addChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("withClass");
        QTest::addColumn<bool>("sameName");
        QTest::addColumn<bool>("sameModel");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("field"); // named in the refusal for the dialog to move to
        // An existing product S1 "苹果" with model "大号" is in the table for every row.
        QTest::newRow("blank code") << " "
                                    << "梨"
                                    << "" << true << false << false << QStringLiteral("商品编码不能为空。") << QStringLiteral("code");
        QTest::newRow("blank name") << "S2"
                                    << "  "
                                    << "" << true << false << false << QStringLiteral("商品名称不能为空。") << QStringLiteral("name");
        QTest::newRow("no class") << "S2"
                                  << "梨"
                                  << "" << false << false << false
                                  << QStringLiteral("该商品所属类别不能为空。") << QStringLiteral("class");
        // " S1 " clashes with S1 only after trimming.
        QTest::newRow("code taken, trimmed")
            << " S1 "
            << "梨"
            << "" << true << false << false
            << QStringLiteral(
                   "注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。") << QStringLiteral("code");
        // sameName is set and the name " 苹果" equals S1's name once trimmed, so it is refused on
        // field name.
        QTest::newRow("same name refused")
            << "S2"
            << " 苹果"
            << "" << true << true << false << QStringLiteral("已存在相同商品名称， 不能录入。") << QStringLiteral("name");
        // The same name with sameNameRefused off is accepted.
        QTest::newRow("same name allowed") << "S2"
                                           << "苹果"
                                           << "" << true << false << false << QString() << QStringLiteral("");
        QTest::newRow("same model refused")
            << "S2"
            << "梨"
            << "大号" << true << false << true << QStringLiteral("已存在相同商品规格， 不能录入。") << QStringLiteral("model");
        QTest::newRow("same model allowed") << "S2"
                                            << "梨"
                                            << "大号" << true << false << false << QString() << QStringLiteral("");
        // The model is one space, so it is blank after trimming and is not compared, even with
        // sameModelRefused set.
        QTest::newRow("blank model never compared") << "S2"
                                                    << "梨"
                                                    << " " << true << false << true << QString() << QStringLiteral("");
    }
    void addChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFETCH(bool, withClass);
        QFETCH(bool, sameName);
        QFETCH(bool, sameModel);
        QFETCH(QString, refusal);
        QFETCH(QString, field);
        ProductStore store(con());
        store.add(product("S1", "苹果", "大号"), "tester", {});
        // A product with a blank model must not make a blank one "the same".
        store.add(product("S0", "桃", ""), "tester", {});
        Product p = product(code, name, model);
        if (!withClass)
            p.classId.reset();
        ProductStore::Options o;
        o.sameNameRefused = sameName;
        o.sameModelRefused = sameModel;
        QString got;
        try {
            store.add(p, "tester", o);
        } catch (const Error& e) {
            got = e.message();
            // Every refusal here is of kind Invalid and names the field the row expects.
            QCOMPARE(e.kind(), Error::Kind::Invalid);
            QCOMPARE(e.field(), field);
        }
        QCOMPARE(got, refusal);
        // S1 and S0 are always present, so 3 rows means the product was added and 2 means it was
        // refused.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), refusal.isEmpty() ? 3 : 2);
    }

    void addStoresRoundedValuesAndQuickCode()
    {
        // Code, name and model are padded; the checks below expect them stored trimmed.
        Product p = product("  S7 ", " 红富士苹果 ", " 大号 ");
        p.inPrice = Decimal::parse("12.345");
        p.outPrice = Decimal::parse("20.994");
        p.high = Decimal::parse("100.126");
        p.low = Decimal::parse("1.5");
        p.inUse = false;
        ProductStore::Options o;
        // With count format "0.0", high 100.126 is stored as 100.1 and low stays 1.5. Prices round
        // to two places on their own: 12.345 becomes 12.35 and 20.994 becomes 20.99.
        o.countFormat = "0.0";
        ProductStore(con()).add(p, " 张三 ", o);
        const auto got = ProductStore(con()).find("S7");
        QVERIFY(got);
        QCOMPARE(got->code, QStringLiteral("S7"));
        QCOMPARE(got->name, QStringLiteral("红富士苹果"));
        QCOMPARE(got->model, QStringLiteral("大号"));
        QCOMPARE(got->inPrice, Decimal::parse("12.35"));
        QCOMPARE(got->outPrice, Decimal::parse("20.99"));
        QCOMPARE(got->high, Decimal::parse("100.1"));
        QCOMPARE(got->low, Decimal::parse("1.5"));
        // The quick code comes from the trimmed name: 红富士苹果 gives HFSPG.
        QCOMPARE(got->imCode, QStringLiteral("HFSPG"));
        QCOMPARE(got->operMan, QStringLiteral("张三"));
        QCOMPARE(got->inUse, false);
        QCOMPARE(got->classId, std::optional<qint64>(cls));
        // inputDate starts with a valid date, and on add lastDate is the same value.
        QVERIFY(TextUtil::isValidDate(got->inputDate.left(10)));
        QCOMPARE(got->inputDate, got->lastDate);
    }

    void autoCodesAreTakenAtTheInsert()
    {
        ProductStore::Options o;
        o.autoCode = true;
        ProductStore store(con());
        // With autoCode set, both a blank code and a given code ("ignored") are replaced by
        // generated codes starting with S.
        const Product a = store.add(product("  ", "甲"), "tester", o);
        const Product b = store.add(product("ignored", "乙"), "tester", o);
        QVERIFY(a.code.startsWith('S'));
        QVERIFY(b.code.startsWith('S'));
        QVERIFY(a.code != b.code);
        QVERIFY(store.find(a.code));
        // The code passed in was not stored under autoCode.
        QVERIFY(!store.find("ignored"));
    }

    void updateRefreshesStockCopiesOnly()
    {
        addProduct("S1", "苹果");
        con().exec(
            "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPQTY) VALUES ('一号库', 'S1', '苹果', 5)");
        // The bill line carries its own name copy, which the check at the end expects to stay old.
        con().exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME) VALUES ('RK.1', 'S1', '苹果')");
        Product p = *ProductStore(con()).find("S1");
        p.name = "青苹果";
        p.unit = "箱";
        p.color = "绿";
        ProductStore(con()).update(p, "李四", {});
        QCOMPARE(text("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='S1'"), QStringLiteral("青苹果"));
        QCOMPARE(text("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='S1'"), QStringLiteral("QPG"));
        // The stock row takes the new name, unit and colour from the update.
        QCOMPARE(text("SELECT SPNAME || '/' || SPDW || '/' || SPCOLOR FROM STOCKINFO WHERE SPCODE='S1'"),
                 QStringLiteral("青苹果/箱/绿"));
        // The bill line keeps the name it was written with, so an update rewrites stock copies but
        // not bill lines.
        QCOMPARE(text("SELECT SPNAME FROM BUSBILL_2 WHERE SPCODE='S1'"), QStringLiteral("苹果"));
        QCOMPARE(text("SELECT OPERMAN FROM ZLSPINFO WHERE SPCODE='S1'"), QStringLiteral("李四"));
    }

    // A unit typed with a product joins the unit list once, on adding and on changing a product.
    void typedUnitJoinsTheUnitList()
    {
        // Counts unit-list rows (kind 6) with the given name.
        const auto units = [&](const char* name) {
            return con().queryOne("SELECT COUNT(*) FROM ZLTYPE WHERE TYPE=6 AND TYPENAME=?", {QString::fromUtf8(name)})
                ->at(0).toInteger();
        };
        ProductStore store(con());
        Product p = product("U1", "酱油", "");
        // The padded unit " 提 " joins the list trimmed, as "提".
        p.unit = " 提 ";
        store.add(p, "张三", {});
        QCOMPARE(units("提"), qint64(1));
        Product q = product("U2", "醋", "");
        q.unit = "提";
        store.add(q, "张三", {});
        // A second product with the same unit adds no second list row.
        QCOMPARE(units("提"), qint64(1));
        q.unit = "桶";
        store.update(q, "张三", {});
        QCOMPARE(units("桶"), qint64(1));
        QCOMPARE(units("箱"), qint64(1)); // a unit of the list stays single
        q.unit = "箱";
        store.update(q, "张三", {});
        // Choosing 箱, already in the list, adds no new row.
        QCOMPARE(units("箱"), qint64(1));
        // Kind 6 only: a colour of the same name is another list.
        con().exec("INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES ('盒', 1)");
        q.unit = "盒";
        store.update(q, "张三", {});
        // The kind-1 row named 盒 does not count, so 盒 is added under kind 6 once.
        QCOMPARE(units("盒"), qint64(1));
        q.unit = "";
        store.update(q, "张三", {});
        // A blank unit is not added to the list.
        QCOMPARE(units(""), qint64(0));
    }

    // An update writes each column into its own place and leaves the code, the input time and every
    // other product alone, also one whose code starts with the updated one.
    void updateWritesEveryColumn()
    {
        // A second root class, so the update can move S1 between classes.
        const qint64 other = ClassTreeService(con()).addClass(ClassTreeService::Tree::Product, 0, "蔬菜");
        ProductStore store(con());
        Product p = product("S1", "苹果", "小号");
        p.barcode = "6901";
        p.brand = "甲牌";
        p.color = "红";
        p.unit = "个";
        p.note = "旧";
        p.inPrice = Decimal::parse("1.1");
        p.outPrice = Decimal::parse("2.2");
        p.high = Decimal::parse("30");
        p.low = Decimal::parse("3");
        store.add(p, "张三", {});
        // S10 starts with S1, so an update that matched codes by prefix would change it too.
        Product neighbour = product("S10", "香蕉", "大号");
        neighbour.inPrice = Decimal::parse("4.4");
        store.add(neighbour, "张三", {});
        // Both products get a stock row holding old values, so a rewrite of the wrong row would
        // show.
        for (const char* code : {"S1", "S10"})
            con().exec(
                "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPQTY) "
                "VALUES ('一号库', ?, '旧名', '旧规格', '旧单位', '旧条码', '旧品牌', '旧颜色', 1)",
                {QString::fromLatin1(code)});
        // Fixed dates let the checks tell a refreshed lastDate from an untouched inputDate.
        con().exec("UPDATE ZLSPINFO SET INPUTDATE='2020-01-02 03:04:05', LASTDATE='2020-01-02 03:04:05'");
        const Product neighbourBefore = *store.find("S10");

        Product changed = *store.find("S1");
        changed.name = "青苹果";
        changed.barcode = "6902";
        changed.model = "中号";
        changed.brand = "乙牌";
        changed.color = "绿";
        changed.unit = "箱";
        changed.note = "新";
        changed.classId = other;
        changed.inPrice = Decimal::parse("5.55");
        changed.outPrice = Decimal::parse("7.77");
        changed.high = Decimal::parse("90");
        changed.low = Decimal::parse("9");
        changed.inUse = false;
        // inputDate is changed on the object, yet the expected result keeps the stored 2020 value,
        // so update does not write it.
        changed.inputDate = "1999-09-09 09:09:09";
        // The operator is padded; the stored operMan is expected trimmed, as "李四".
        store.update(changed, " 李四 ", {});

        const Product got = *store.find("S1");
        QVERIFY2(QDateTime::fromString(got.lastDate, "yyyy-MM-dd hh:mm:ss").isValid(),
                 qPrintable(got.lastDate));
        QVERIFY(got.lastDate != QLatin1String("2020-01-02 03:04:05"));
        // Decimals read back with four places, so 5.55 shows as 5.5500. The quick code is
        // recomputed from the new name (青苹果 gives QPG).
        QCOMPARE(
            fields(got),
            (QStringList{"code=S1", "name=青苹果", "barcode=6902", "model=中号", "brand=乙牌", "color=绿",
                         "unit=箱", "note=新", "classId=" + QString::number(other), "inPrice=5.5500",
                         "outPrice=7.7700", "high=90.0000", "low=9.0000", "inUse=false", "imCode=QPG",
                         "inputDate=2020-01-02 03:04:05", "lastDate=" + got.lastDate, "operMan=李四"}));
        // The stock copy columns map as SPKG to model, SPDW to unit, SPSN to barcode, SPPINPAI to
        // brand and SPCOLOR to colour.
        QCOMPARE(stockCopy("S1"), QStringLiteral("青苹果|中号|箱|6902|乙牌|绿"));
        // S10 and its stock row are unchanged in every field.
        QCOMPARE(fields(*store.find("S10")), fields(neighbourBefore));
        QCOMPARE(stockCopy("S10"), QStringLiteral("旧名|旧规格|旧单位|旧条码|旧品牌|旧颜色"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), 2);
    }

    void useCheck_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<bool>("used");
        // A line in any of the three bill-line tables counts as use.
        QTest::newRow("stock-in/out line")
            << "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE) VALUES ('RK.1', 'S1')" << true;
        QTest::newRow("stock-count line only")
            << "INSERT INTO PDBILL_2 (BILLCODE, SPCODE) VALUES ('PD.1', 'S1')" << true;
        QTest::newRow("transfer line")
            << "INSERT INTO DBBILL_2 (BILLCODE, SPCODE) VALUES ('DB.1', 'S1')" << true;
        // A stock row counts as use even with quantity 0.
        QTest::newRow("stock row with quantity 0")
            << "INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'S1', 0)" << true;
        QTest::newRow("another product's line")
            << "INSERT INTO BUSBILL_2 (BILLCODE, SPCODE) VALUES ('RK.1', 'S2')" << false;
        QTest::newRow("never used") << QString() << false;
    }
    void useCheck()
    {
        QFETCH(QString, insert);
        QFETCH(bool, used);
        addProduct("S1", "苹果");
        addProduct("S2", "梨");
        if (!insert.isEmpty())
            con().exec(insert);
        ProductStore store(con());
        // isInUse trims the codes it is given.
        QCOMPARE(store.isInUse({" S1 "}), used);
        QString refusal;
        try {
            store.remove("S1");
        } catch (const Error& e) {
            refusal = e.message();
        }
        // A product in use is refused with kInUse and kept; S2 is never touched either way.
        QCOMPARE(refusal, used ? ProductStore::kInUse : QString());
        QCOMPARE(store.find("S1").has_value(), used);
        QVERIFY(store.find("S2"));
    }

    void removeManyIsAllOrNothing()
    {
        for (const QString c : {"S1", "S2", "S3", "S4"})
            addProduct(c, "品" + c);
        // A stock row with quantity 0 puts S3 in use.
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'S3', 0)");
        ProductStore store(con());
        // S3 in use makes the whole call fail, and S1 is not deleted either: all four remain.
        QVERIFY_THROWS_EXCEPTION(Error, store.removeMany({"S1", "S3"}));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), 4);
        store.removeMany({"S1", "S2"});
        // list returns the remaining codes in code order.
        QCOMPARE(codes(store.list({}, 0, 50)), QStringList({"S3", "S4"}));
    }

    void renameCode()
    {
        addProduct("A", "苹果");
        addProduct("B", "梨");
        addProduct("AB", "桃"); // starts with the renamed code: must keep its code everywhere
        // Each bill-line table gets one line for A and one for AB.
        for (const char* table : {"BUSBILL_2", "DBBILL_2", "PDBILL_2"})
            for (const char* code : {"A", "AB"})
                con().exec(QStringLiteral("INSERT INTO %1 (BILLCODE, SPCODE) VALUES ('X', ?)").arg(table),
                           {QString::fromLatin1(code)});
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'A', 3)");
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'AB', 4)");
        ProductStore store(con());

        // To an existing code: refused before anything changes.
        QString refusal;
        try {
            // A rename to the existing code B is refused.
            store.renameCode("A", "B", "tester");
        } catch (const Error& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, QStringLiteral("系统已存在该编码，请输入另一个。"));
        // A blank new code returns false, and the bill line still carries A.
        QVERIFY(!store.renameCode("A", "  ", "tester"));
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE='A'"), 1);

        // To a new code: every table follows.
        QVERIFY(store.renameCode("A", " C ", "tester"));
        for (const char* table : {"BUSBILL_2", "DBBILL_2", "PDBILL_2", "STOCKINFO", "ZLSPINFO"}) {
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='C'").arg(table)), 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='A'").arg(table)), 0);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE='AB'").arg(table)), 1);
            // Exactly one row starts with C in each table, so AB was not turned into CB or a
            // duplicate. STARTING WITH is Firebird's prefix test.
            QCOMPARE(
                count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SPCODE STARTING WITH 'C'").arg(table)),
                1);
        }
        QCOMPARE(text("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='AB'"), QStringLiteral("桃"));
        QCOMPARE(text("SELECT SPNAME FROM ZLSPINFO WHERE SPCODE='C'"), QStringLiteral("苹果"));
        // AB's stock quantity is still 4, so its row was neither merged with A's nor moved.
        QCOMPARE(con().queryOne("SELECT SPQTY FROM STOCKINFO WHERE SPCODE='AB'")->decimal("SPQTY"),
                 Decimal::fromInt(4));
    }

    void renameCodeRollsBackOnFailure()
    {
        addProduct("A", "苹果");
        con().exec("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE) VALUES ('X', 'A')");
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'A', 3)");
        // A left-over stock row under the new code makes the STOCKINFO step break its unique key after the
        // bill lines were already rewritten.
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'C', 1)");
        QVERIFY_THROWS_EXCEPTION(Error, ProductStore(con()).renameCode("A", "C", "tester"));
        // All three tables still hold A, so the bill lines rewritten before the failing step were
        // rolled back.
        QCOMPARE(count("SELECT COUNT(*) FROM BUSBILL_2 WHERE SPCODE='A'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='A'"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='A'"), 1);
        // A rename of a code that does not exist changes nothing either.
        QVERIFY_THROWS_EXCEPTION(Error, ProductStore(con()).renameCode("Z", "D", "tester"));
    }

    void batchOperationsTouchOnlyTheGivenCodes()
    {
        const qint64 other = ClassTreeService(con()).addClass(ClassTreeService::Tree::Product, 0, "蔬菜");
        for (const QString c : {"S1", "S2", "S3"})
            addProduct(c, "品" + c);
        ProductStore store(con());
        // S2 is left out, so every setter can be seen to touch only the codes given.
        const QStringList some{"S1", "S3"};
        store.setInUse(some, false);
        store.setHigh(some, Decimal::parse("99.1234"));
        store.setLow(some, Decimal::parse("2.5"));
        store.setClass(some, other);
        store.setInUse({}, true); // nothing given: nothing changes
        for (const QString c : {"S1", "S2", "S3"}) {
            const Product p = *store.find(c);
            const bool touched = some.contains(c);
            QCOMPARE(p.inUse, !touched);
            // Untouched products keep high and low at the default Decimal().
            QCOMPARE(p.high, touched ? Decimal::parse("99.1234") : Decimal());
            QCOMPARE(p.low, touched ? Decimal::parse("2.5") : Decimal());
            QCOMPARE(*p.classId, touched ? other : cls);
        }
    }

    // A page may hold more codes than Firebird takes in one IN list (1,500): every page-wide operation
    // still covers each code of the page, and the all-or-nothing delete stays one transaction.
    void pageWideOperationsBeyondOneInList()
    {
        // 1601 is 101 more than one IN list takes, so covering the page needs at least two lists.
        const int n = 1601;
        const qint64 other = ClassTreeService(con()).addClass(ClassTreeService::Tree::Product, 0, "蔬菜");
        // Bulk insert straight into the table with quick code OLD and SPSTATE TRUE, so
        // regeneration and setInUse both have something to change.
        con().transact([&](Transaction& t) {
            QList<Params> rows;
            for (int i = 0; i < n; ++i)
                rows.append(
                    {QStringLiteral("P%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("西瓜"), cls});
            t.execBatch("INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID, SPSTATE, IMCODE) VALUES (?, ?, ?, "
                        "TRUE, 'OLD')",
                        rows);
        });
        // ZZ sorts after every P code, so it lies outside the first page of n rows.
        addProduct("ZZ", "不在页上");
        ProductStore store(con());
        QStringList page = codes(store.list({}, 0, n));
        QCOMPARE(page.size(), n);
        QCOMPARE(page.last(), QStringLiteral("P1600"));

        QCOMPARE(store.regenerateQuickCodes(page), n);
        // Every code regained a quick code from 西瓜, XG, so no part of the page was skipped.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE IMCODE='XG'"), n);
        store.setInUse(page, false);
        store.setHigh(page, Decimal::parse("7.5"));
        store.setClass(page, other);
        QCOMPARE(
            count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE AND SPHI=7.5 AND CLASSID=?", {other}),
            n);
        // ZZ, not on the page, alone keeps SPSTATE TRUE and class cls.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=TRUE AND CLASSID=?", {cls}), 1);
        ProductFilter inOther;
        inOther.classId = other;
        // A page size of 2n fetches the whole class in one page.
        QCOMPARE(codes(store.list(inOther, 0, 2 * n)).size(), n);

        // The one code in use sits in the last slice: nothing at all is deleted.
        con().exec("INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('一号库', 'P1600', 0)");
        // isInUse finds the one code in use even though it lies beyond the first 1,500.
        QVERIFY(store.isInUse(page));
        QVERIFY_THROWS_EXCEPTION(Error, store.removeMany(page));
        // The refused delete left all n + 1 rows.
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), n + 1);
        // Without P1600 nothing on the page is in use, so the delete removes 1,600 products and
        // leaves P1600 and ZZ.
        page.removeLast();
        QVERIFY(!store.isInUse(page));
        store.removeMany(page);
        QCOMPARE(codes(store.list({}, 0, n)), QStringList({"P1600", "ZZ"}));
    }

    void missingClassIsRefused()
    {
        ProductStore store(con());
        Product p = product("S1", "苹果");
        p.classId = cls + 100;
        // Returns an Error's message, or an empty string when work finishes.
        auto refusal = [](const std::function<void()>& work) {
            try {
                work();
            } catch (const Error& e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(refusal([&] { store.add(p, "tester", {}); }),
                 QStringLiteral("该商品所属类别不存在，请重新选择。"));
        QCOMPARE(count("SELECT COUNT(*) FROM ZLSPINFO"), 0);
        addProduct("S1", "苹果");
        QCOMPARE(refusal([&] { store.update(p, "tester", {}); }),
                 QStringLiteral("该商品所属类别不存在，请重新选择。"));
        // A batch class change to a missing class is refused the same way.
        QCOMPARE(refusal([&] { store.setClass({"S1"}, cls + 100); }),
                 QStringLiteral("该商品所属类别不存在，请重新选择。"));
        // After both refusals S1 still belongs to cls.
        QCOMPARE(store.find("S1")->classId, cls);
    }

    void quickCodesOfTheGivenCodesOnly()
    {
        addProduct("S1", "苹果");
        addProduct("S2", "香蕉");
        // Both products get the name 西瓜 and a stale quick code, so regeneration is visible.
        con().exec("UPDATE ZLSPINFO SET IMCODE='OLD', SPNAME='西瓜' WHERE SPCODE IN ('S1', 'S2')");
        // NOPE does not exist and is not counted, so only S1 is updated (1); S2 keeps OLD.
        QCOMPARE(ProductStore(con()).regenerateQuickCodes({"S1", "NOPE"}), 1);
        QCOMPARE(text("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='S1'"), QStringLiteral("XG"));
        QCOMPARE(text("SELECT IMCODE FROM ZLSPINFO WHERE SPCODE='S2'"), QStringLiteral("OLD"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("expected");
        // Without exact, the value is matched anywhere in the field: 苹 finds 苹果 and 红苹果.
        QTest::newRow("contains") << "SPNAME"
                                  << "苹" << false << QStringList{"P1", "P2"};
        QTest::newRow("equals") << "SPNAME"
                                << "苹果" << true << QStringList{"P1"};
        // A single quote in the value is matched as text.
        QTest::newRow("quote is text") << "SPNAME"
                                       << "O'Neil" << false << QStringList{"P3"};
        QTest::newRow("percent is text") << "SPNAME"
                                         << "50%" << false << QStringList{"P4"};
        // P4's note axb would match if the underscore were a one-character wildcard; only P5's a_b
        // does.
        QTest::newRow("underscore is text") << "SPNOTE"
                                            << "a_b" << false << QStringList{"P5"};
        // A value that reads like an SQL condition matches no product.
        QTest::newRow("sql text is text") << "SPNAME"
                                          << "' OR 1=1 --" << false << QStringList{};
        // Quick codes are searched the same way: PG is inside both PG and HPG.
        QTest::newRow("quick code") << "IMCODE"
                                    << "PG" << false << QStringList{"P1", "P2"};
        // A value that trims to blank puts no condition on the field, so all five products are
        // listed.
        QTest::newRow("blank value lists all") << "SPNAME"
                                               << " " << false << QStringList{"P1", "P2", "P3", "P4", "P5"};
    }
    void search()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, exact);
        QFETCH(QStringList, expected);
        addProduct("P1", "苹果");
        addProduct("P2", "红苹果");
        addProduct("P3", "O'Neil");
        addProduct("P4", "50%羊毛");
        addProduct("P5", "500羊毛");
        con().exec("UPDATE ZLSPINFO SET SPNOTE='a_b' WHERE SPCODE='P5'");
        con().exec("UPDATE ZLSPINFO SET SPNOTE='axb' WHERE SPCODE='P4'");
        ProductFilter f;
        f.field = field;
        f.value = value;
        f.exact = exact;
        QCOMPARE(codes(ProductStore(con()).list(f, 0, 50)), expected);
    }

    void unknownSearchFieldIsRefused()
    {
        ProductFilter f;
        // A field name carrying SQL text is refused.
        f.field = "SPNAME) OR (1=1";
        f.value = "x";
        QVERIFY_THROWS_EXCEPTION(Error, ProductStore(con()).list(f, 0, 50));
        f.field = "OPERMAN"; // a real column that is no search field
        QVERIFY_THROWS_EXCEPTION(Error, ProductStore(con()).list(f, 0, 50));
    }

    void classFilterStateAndPaging()
    {
        ClassTreeService tree(con());
        // A three-level chain cls, then child, then grandChild, plus an unrelated root other.
        const qint64 child = tree.addClass(ClassTreeService::Tree::Product, cls, "苹果类");
        const qint64 grandChild = tree.addClass(ClassTreeService::Tree::Product, child, "红富士");
        const qint64 other = tree.addClass(ClassTreeService::Tree::Product, 0, "蔬菜");
        addProduct("A1", "甲", cls);
        addProduct("A2", "乙", child);
        addProduct("A3", "丙", grandChild);
        addProduct("B1", "丁", other);
        // A2 is put out of use so the onlyInUse filter has something to drop.
        ProductStore(con()).setInUse({"A2"}, false);
        ProductStore store(con());
        ProductFilter f;
        f.classId = child;
        // Filtering on child also takes A3 in its child class grandChild.
        QCOMPARE(codes(store.list(f, 0, 50)), QStringList({"A2", "A3"}));
        f.classId = cls;
        QCOMPARE(codes(store.list(f, 0, 50)), QStringList({"A1", "A2", "A3"}));
        f.onlyInUse = true;
        // onlyInUse drops A2, which was set out of use above.
        QCOMPARE(codes(store.list(f, 0, 50)), QStringList({"A1", "A3"}));
        f = {};
        // Page 0 of size 3 takes the first three of four products in code order, and more is set.
        ProductPage page = store.list(f, 0, 3);
        QCOMPARE(codes(page), QStringList({"A1", "A2", "A3"}));
        QVERIFY(page.more);
        // The second argument is a page index, not a row offset: page 1 of size 3 starts at the
        // fourth product, B1.
        page = store.list(f, 1, 3);
        QCOMPARE(codes(page), QStringList({"B1"}));
        QVERIFY(!page.more);
        // A page of size 4 holds all four products, so more stays false: it only reports rows
        // beyond the page.
        page = store.list(f, 0, 4);
        QVERIFY(!page.more);
    }
};

QTEST_GUILESS_MAIN(TestProductStore)
#include "tst_productstore.moc"

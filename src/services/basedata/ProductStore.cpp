/*
 * Reads and writes the product rows of ZLSPINFO and enforces their rules. Writes first pass
 * through normalized(), which trims texts, rounds prices and limits to the formats in Options and
 * rebuilds the quick code, and then through check(). update() copies the descriptive columns into
 * STOCKINFO, and renameCode() rewrites the code on bill lines and stock rows. Use checks,
 * removeMany() and the bulk setters work over slices of codes from InList, each inside one
 * transaction.
 */
#include "services/basedata/ProductStore.h"

#include "services/basedata/BaseDataQuery.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "core/TextUtil.h"
#include "data/Transaction.h"
#include "services/basedata/ClassTreeService.h"
#include "services/query/InList.h"
#include "services/query/LikePattern.h"
#include "services/query/SchemaNames.h"
#include "services/session/CodeService.h"
#include "services/session/DataServices.h"

namespace qv {

namespace {

// A NULL CLASSID leaves classId empty, which check() refuses as having no class.
Product productFromRow(const db::Row& r)
{
    Product p;
    p.code = r.text("SPCODE");
    p.name = r.text("SPNAME");
    p.barcode = r.text("SPSN");
    p.model = r.text("SPKG");
    p.brand = r.text("SPPINPAI");
    p.color = r.text("SPCOLOR");
    p.unit = r.text("SPDW");
    p.note = r.text("SPNOTE");
    if (!r.isNull("CLASSID"))
        p.classId = r.integer("CLASSID");
    p.inPrice = r.decimal("SPINPRICE");
    p.outPrice = r.decimal("SPOUTPRICE");
    p.high = r.decimal("SPHI");
    p.low = r.decimal("SPLOW");
    p.inUse = r.boolean("SPSTATE");
    p.imCode = r.text("IMCODE");
    p.inputDate = r.text("INPUTDATE");
    p.lastDate = r.text("LASTDATE");
    p.operMan = r.text("OPERMAN");
    return p;
}

// A unit typed in by hand joins the unit list, so the next product can pick it.
void keepUnit(db::Transaction& t, const QString& unit)
{
    if (unit.isEmpty())
        return;
    // Inserts only when no TYPE 6 entry has the same text after trimming. The select from
    // RDB$DATABASE yields one row, so the insert happens at most once per call. The CAST gives the
    // parameter in the select list a type.
    t.exec(QStringLiteral("INSERT INTO ZLTYPE (TYPENAME, TYPE) SELECT CAST(? AS VARCHAR(1000)), 6 "
                          "FROM RDB$DATABASE WHERE NOT EXISTS "
                          "(SELECT 1 FROM ZLTYPE WHERE TYPE=6 AND TRIM(TYPENAME)=?)"),
           {unit, unit});
}

} // namespace

const QStringList& ProductStore::searchFields()
{
    static const QStringList fields{"SPCODE",  "SPNAME", "SPKG",   "SPDW",  "SPPINPAI",
                                    "SPCOLOR", "SPSN",   "SPNOTE", "IMCODE"};
    return fields;
}

const BaseDataQuery::ListTable& ProductStore::listTable()
{
    // With SPSTATE as the in-use column, the list can honour ProductFilter::onlyInUse; SPCODE ASC
    // keeps the order fixed.
    static const BaseDataQuery::ListTable table{QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE"),
                                                searchFields(), QStringLiteral("SPSTATE"),
                                                QStringLiteral("SPCODE ASC")};
    return table;
}

Product ProductStore::normalized(const Product& in, const Options& o) const
{
    Product p = in;
    for (QString* s : {&p.code, &p.name, &p.barcode, &p.model, &p.brand, &p.color, &p.unit, &p.note})
        *s = s->trimmed();
    // Prices are rounded to priceFormat, and SPHI and SPLOW to countFormat. Unlike the partner
    // version, the operator and the dates are set by add() and update(), not here.
    p.inPrice = p.inPrice.roundToFormat(o.priceFormat);
    p.outPrice = p.outPrice.roundToFormat(o.priceFormat);
    p.high = p.high.roundToFormat(o.countFormat);
    p.low = p.low.roundToFormat(o.countFormat);
    p.imCode = imCode(p.name).trimmed();
    return p;
}

void ProductStore::check(const Product& p, bool isNew, const Options& o)
{
    const auto refuse = [](const QString& message, const char* field) {
        throw Error(message, Error::Kind::Invalid, QString::fromLatin1(field));
    };
    const QString code = p.code.trimmed(), name = p.name.trimmed(), model = p.model.trimmed();
    // Only a new product without automatic coding must bring its own code. isNew=true with
    // autoCode=false gives numbered=true; an update gives false and skips the blank-code test.
    const bool numbered = isNew && !o.autoCode;
    if (numbered && code.isEmpty())
        refuse(kCodeBlank, "code");
    if (name.isEmpty())
        refuse(kNameBlank, "name");
    if (!p.classId)
        refuse(kClassBlank, "class");
    if (!ClassTreeService(m_con).classExists(ClassTreeService::Tree::Product, *p.classId))
        refuse(kClassMissing, "class");
    // The uniqueness tests below are for inserts only, since an existing row would match its own
    // values.
    if (!isNew)
        return;
    DataServices ds(m_con);
    if (numbered && ds.haveValue("ZLSPINFO", "SPCODE", code))
        refuse(kCodeTaken, "code");
    // Duplicate names and models are refused only when the options ask for it, and a blank model
    // is never tested.
    if (o.sameNameRefused && ds.haveValue("ZLSPINFO", "SPNAME", name))
        refuse(kSameName, "name");
    if (o.sameModelRefused && !model.isEmpty() && ds.haveValue("ZLSPINFO", "SPKG", model))
        refuse(kSameModel, "model");
}

Product ProductStore::add(const Product& in, const QString& operatorName, const Options& o)
{
    // Normalizing before check() means the rules test the same trimmed values that are then
    // written.
    Product p = normalized(in, o);
    check(p, true, o);

    p.inputDate = p.lastDate = TextUtil::nowText();
    p.operMan = operatorName.trimmed();
    m_con.transact([&](db::Transaction& t) {
        // The automatic code is taken through the insert's transaction t. An empty code throws
        // before the insert.
        if (o.autoCode) {
            p.code = CodeService::nextAutoCode(t, AutoCodeKind::Product).code;
            if (p.code.isEmpty())
                throw Error(CodeService::kBrokenSequence, Error::Kind::Invalid);
        }
        // Eighteen columns and placeholders. The values must follow the column order, which
        // differs from the field order of Product.
        t.exec(QStringLiteral(
                   "INSERT INTO ZLSPINFO (SPCODE, SPSN, SPNAME, SPKG, SPPINPAI, SPCOLOR, CLASSID, SPDW, "
                   "SPOUTPRICE, SPINPRICE, SPHI, SPLOW, SPNOTE, SPSTATE, INPUTDATE, LASTDATE, OPERMAN, "
                   "IMCODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {p.code, p.barcode, p.name, p.model, p.brand, p.color, *p.classId, p.unit, p.outPrice,
                p.inPrice, p.high, p.low, p.note, p.inUse, p.inputDate, p.lastDate, p.operMan, p.imCode});
        // Runs in the same transaction, so a failed insert does not leave a new unit behind.
        keepUnit(t, p.unit);
    });
    return p;
}

Product ProductStore::update(const Product& in, const QString& operatorName, const Options& o)
{
    Product p = normalized(in, o);
    check(p, false, o);
    p.lastDate = TextUtil::nowText();
    p.operMan = operatorName.trimmed();
    m_con.transact([&](db::Transaction& t) {
        const qint64 n = t.exec(
            QStringLiteral(
                "UPDATE ZLSPINFO SET SPSN=?, SPNAME=?, SPKG=?, SPPINPAI=?, SPCOLOR=?, CLASSID=?, SPDW=?, "
                "SPOUTPRICE=?, SPINPRICE=?, SPHI=?, SPLOW=?, SPNOTE=?, SPSTATE=?, LASTDATE=?, OPERMAN=?, "
                "IMCODE=? WHERE SPCODE=?"),
            {p.barcode, p.name, p.model, p.brand, p.color, *p.classId, p.unit, p.outPrice, p.inPrice, p.high,
             p.low, p.note, p.inUse, p.lastDate, p.operMan, p.imCode, p.code});
        // Checked before STOCKINFO is touched, so a missing product throws and rolls back without
        // changing any stock row.
        if (n == 0)
            throw Error(kNotFound, Error::Kind::NotFound);
        // The stock rows carry copies of the descriptive columns; bill lines keep what they were saved with.
        t.exec(QStringLiteral("UPDATE STOCKINFO SET SPNAME=?, SPKG=?, SPDW=?, SPSN=?, SPPINPAI=?, SPCOLOR=? "
                              "WHERE SPCODE=?"),
               {p.name, p.model, p.unit, p.barcode, p.brand, p.color, p.code});
        keepUnit(t, p.unit);
    });
    return p;
}

std::optional<Product> ProductStore::find(const QString& code)
{
    const auto r = m_con.queryOne(QStringLiteral("SELECT * FROM ZLSPINFO WHERE SPCODE=?"), {code.trimmed()});
    if (!r)
        return std::nullopt;
    return productFromRow(*r);
}

namespace {

// The use check over the bill lines of every kind and the stock rows: one statement per slice of codes.
bool anyInUse(db::Transaction& t, const QStringList& codes)
{
    // Each slice makes one IN list, and each of the four UNION ALL branches needs its own copy of
    // the slice's values. For example, a slice of 3 codes gives 12 parameters, with the same marks
    // in every branch.
    for (const db::Params& slice : InList::slices(codes)) {
        db::Params all;
        for (int i = 0; i < 4; ++i)
            all += slice;
        const QString sql =
            QStringLiteral("SELECT FIRST 1 SPCODE FROM BUSBILL_2 WHERE SPCODE IN (%1) UNION ALL "
                           "SELECT FIRST 1 SPCODE FROM PDBILL_2 WHERE SPCODE IN (%1) UNION ALL "
                           "SELECT FIRST 1 SPCODE FROM DBBILL_2 WHERE SPCODE IN (%1) UNION ALL "
                           "SELECT FIRST 1 SPCODE FROM STOCKINFO WHERE SPCODE IN (%1)")
                .arg(InList::marks(slice.size()));
        // A row from any branch means some code in this slice is in use, and the remaining slices
        // are not queried.
        if (!t.query(sql, all).isEmpty())
            return true;
    }
    return false;
}

} // namespace

bool ProductStore::isInUse(const QStringList& codes)
{
    // An empty list is reported as unused without running a query.
    if (codes.isEmpty())
        return false;
    bool used = false;
    // anyInUse() needs a transaction, so the check runs in one and copies its result out through
    // the captured flag.
    m_con.transact([&](db::Transaction& t) { used = anyInUse(t, codes); }, true);
    return used;
}

void ProductStore::remove(const QString& code)
{
    if (isInUse({code}))
        throw Error(kInUse, Error::Kind::Invalid);
    m_con.exec(QStringLiteral("DELETE FROM ZLSPINFO WHERE SPCODE=?"), {code.trimmed()});
}

void ProductStore::removeMany(const QStringList& codes)
{
    if (codes.isEmpty())
        return;
    // The use check and the deletes share one transaction, so if any code is in use nothing is
    // deleted; kSomeInUse does not say which code.
    m_con.transact([&](db::Transaction& t) {
        if (anyInUse(t, codes))
            throw Error(kSomeInUse, Error::Kind::Invalid);
        for (const db::Params& slice : InList::slices(codes))
            t.exec(
                QStringLiteral("DELETE FROM ZLSPINFO WHERE SPCODE IN (%1)").arg(InList::marks(slice.size())),
                slice);
    });
}

bool ProductStore::renameCode(const QString& oldCode, const QString& newCode, const QString& operatorName)
{
    const QString from = oldCode.trimmed();
    const QString to = newCode.trimmed();
    // A blank target returns false, and a target that already exists in ZLSPINFO is refused before
    // the transaction starts.
    if (to.isEmpty())
        return false;
    if (m_con.queryOne(QStringLiteral("SELECT SPCODE FROM ZLSPINFO WHERE SPCODE=?"), {to}))
        throw Error(kNewCodeTaken, Error::Kind::Invalid);
    m_con.transact([&](db::Transaction& t) {
        // The four tables that hold copies of the code are rewritten before ZLSPINFO. A missing
        // product then throws and rolls all of them back.
        for (const char* table : {"BUSBILL_2", "DBBILL_2", "PDBILL_2", "STOCKINFO"})
            t.exec(QStringLiteral("UPDATE %1 SET SPCODE=? WHERE SPCODE=?").arg(QLatin1String(table)),
                   {to, from});
        if (t.exec(QStringLiteral("UPDATE ZLSPINFO SET SPCODE=? WHERE SPCODE=?"), {to, from}) == 0)
            throw Error(kNotFound, Error::Kind::NotFound);
    });
    DataServices(m_con).writeLog(operatorName, QStringLiteral("修改商品编码：%1 -> %2").arg(from, to));
    return true;
}

int ProductStore::regenerateQuickCodes(const QStringList& codes)
{
    return BaseDataQuery::regenerateQuickCodes(m_con, QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE"),
                                               QStringLiteral("SPNAME"), codes);
}

void ProductStore::setColumn(const QString& column, const QStringList& codes, const db::Value& value)
{
    if (codes.isEmpty())
        return;
    // The column name is passed through SchemaNames::column before it goes into the SQL text; the
    // value is always bound as a parameter.
    const QString col = SchemaNames::column(QStringLiteral("ZLSPINFO"), column);
    m_con.transact([&](db::Transaction& t) {
        for (const db::Params& slice : InList::slices(codes)) {
            // The value comes first because its placeholder precedes the IN list. For example, a
            // slice of 2 codes gives {value, code1, code2}.
            db::Params ps{value};
            ps += slice;
            t.exec(QStringLiteral("UPDATE ZLSPINFO SET %1=? WHERE SPCODE IN (%2)")
                       .arg(col, InList::marks(slice.size())),
                   ps);
        }
    });
}

void ProductStore::setInUse(const QStringList& codes, bool inUse)
{
    setColumn(QStringLiteral("SPSTATE"), codes, inUse);
}

void ProductStore::setHigh(const QStringList& codes, const Decimal& value)
{
    setColumn(QStringLiteral("SPHI"), codes, value);
}

void ProductStore::setLow(const QStringList& codes, const Decimal& value)
{
    setColumn(QStringLiteral("SPLOW"), codes, value);
}

void ProductStore::setClass(const QStringList& codes, qint64 classId)
{
    // The class is checked only when there are codes to change; with an empty list, setColumn()
    // returns without a query.
    if (!codes.isEmpty() && !ClassTreeService(m_con).classExists(ClassTreeService::Tree::Product, classId))
        throw Error(kClassMissing, Error::Kind::Invalid);
    setColumn(QStringLiteral("CLASSID"), codes, classId);
}

ProductPage ProductStore::list(const ProductFilter& f, int pageIndex, int pageSize)
{
    ListFilter filter;
    filter.field = f.field;
    filter.value = f.value;
    filter.exact = f.exact;
    filter.classIds = BaseDataQuery::classScope(m_con, ClassTreeService::Tree::Product, f.classId);
    // Unlike the partner list, the product list also passes onlyInUse through to the statement.
    filter.onlyInUse = f.onlyInUse;
    const ListStatement st = BaseDataQuery::listStatement(listTable(), filter);
    const auto [rows, more] = BaseDataQuery::page(m_con, st.sql, st.params, pageIndex, pageSize);
    ProductPage page;
    for (const db::Row& r : rows)
        page.rows.append(productFromRow(r));
    page.more = more;
    return page;
}

} // namespace qv

/*
 * Reads and writes the partner rows of ZLCUSTOM and enforces their rules. check() validates a
 * partner before add() and update() write it. normalized() trims the texts and sets the quick
 * code, the operator and the last date. partnerFromRow() maps a fetched row back into a Partner. A
 * code rename is carried into BUSBILL in the same transaction and then logged, a partner named on
 * a bill cannot be deleted, and listing goes through BaseDataQuery.
 */
#include "services/basedata/PartnerStore.h"

#include "services/basedata/BaseDataQuery.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "core/TextUtil.h"
#include "data/Transaction.h"
#include "services/basedata/ClassTreeService.h"
#include "services/query/LikePattern.h"
#include "services/query/SchemaNames.h"
#include "services/session/CodeService.h"
#include "services/session/DataServices.h"

namespace qv {

namespace {

// A NULL CLASSID leaves classId empty rather than 0, so check() refuses such a partner as having
// no class.
Partner partnerFromRow(const db::Row& r)
{
    Partner p;
    p.code = r.text("CUSCODE");
    p.name = r.text("CUSNAME");
    p.contact = r.text("CUSMAN");
    p.phone = r.text("CUSPHONE");
    p.addr = r.text("CUSADDR");
    p.fax = r.text("CUSFAX");
    p.email = r.text("CUSEMAIL");
    p.url = r.text("CUSURL");
    p.bank = r.text("CUSBANK");
    p.accNo = r.text("CUSACCNO");
    p.taxNo = r.text("CUSTAXNO");
    p.note = r.text("CUSNOTE");
    if (!r.isNull("CLASSID"))
        p.classId = r.integer("CLASSID");
    p.inUse = r.boolean("CUSSTATE");
    p.imCode = r.text("IMCODE");
    p.ysMoney = r.decimal("YSMONEY");
    p.yfMoney = r.decimal("YFMONEY");
    p.inputDate = r.text("INPUTDATE");
    p.lastDate = r.text("LASTDATE");
    p.operMan = r.text("OPERMAN");
    return p;
}

// Returns a copy ready to write: the twelve free texts trimmed, the quick code built from the
// trimmed name, and the operator and LASTDATE set to now. inputDate, the money fields and inUse
// pass through unchanged.
Partner normalized(const Partner& in, const QString& operatorName)
{
    Partner p = in;
    for (QString* s : {&p.code, &p.name, &p.contact, &p.phone, &p.addr, &p.fax, &p.email, &p.url, &p.bank,
                       &p.accNo, &p.taxNo, &p.note})
        *s = s->trimmed();
    p.imCode = imCode(p.name).trimmed();
    p.operMan = operatorName.trimmed();
    p.lastDate = TextUtil::nowText();
    return p;
}

} // namespace

const QStringList& PartnerStore::searchFields()
{
    static const QStringList fields{"CUSCODE",  "CUSNAME", "CUSMAN", "CUSADDR", "CUSPHONE",
                                    "CUSEMAIL", "CUSURL",  "CUSFAX", "CUSBANK", "CUSACCNO",
                                    "CUSTAXNO", "IMCODE",  "CUSNOTE"};
    return fields;
}

const BaseDataQuery::ListTable& PartnerStore::listTable()
{
    // The fourth field, the in-use column, is empty here, while the product table passes SPSTATE.
    // CUSCODE ASC gives the list a fixed order.
    static const BaseDataQuery::ListTable table{QStringLiteral("ZLCUSTOM"), QStringLiteral("CUSCODE"),
                                                searchFields(), QStringLiteral(""),
                                                QStringLiteral("CUSCODE ASC")};
    return table;
}

void PartnerStore::check(const Partner& p, bool isNew, bool autoCode)
{
    // Each refusal throws at once, so only the first broken rule is reported, in this order: code,
    // name, class, duplicate code.
    const auto refuse = [](const QString& message, const char* field) {
        throw Error(message, Error::Kind::Invalid, QString::fromLatin1(field));
    };
    const QString code = p.code.trimmed();
    // A code must be typed unless this is a new partner numbered automatically. For example,
    // isNew=true with autoCode=true gives numbered=false and skips both code checks, while an
    // update always counts as numbered.
    const bool numbered = !isNew || !autoCode;
    if (numbered && code.isEmpty())
        refuse(kCodeBlank, "code");
    if (p.name.trimmed().isEmpty())
        refuse(kNameBlank, "name");
    if (!p.classId)
        refuse(kClassBlank, "class");
    if (!ClassTreeService(m_con).classExists(ClassTreeService::Tree::Partner, *p.classId))
        refuse(kClassMissing, "class");
    // The duplicate test runs only on insert, because an existing partner would match its own
    // code.
    if (isNew && numbered &&
        DataServices(m_con).haveValue(QStringLiteral("ZLCUSTOM"), QStringLiteral("CUSCODE"), code))
        refuse(kCodeTaken, "code");
}

Partner PartnerStore::add(const Partner& in, const QString& operatorName, bool autoCode)
{
    // check() sees the caller's untrimmed values; it trims the code and the name itself before
    // testing them.
    check(in, true, autoCode);
    Partner p = normalized(in, operatorName);
    // A new row starts with INPUTDATE equal to LASTDATE and with YSMONEY and YFMONEY at zero,
    // whatever the caller passed.
    p.inputDate = p.lastDate;
    p.ysMoney = p.yfMoney = Decimal();
    // The automatic code is taken through the same transaction t as the insert. An empty code
    // throws before anything is inserted.
    m_con.transact([&](db::Transaction& t) {
        if (autoCode) {
            p.code = CodeService::nextAutoCode(t, AutoCodeKind::Partner).code;
            if (p.code.isEmpty())
                throw Error(CodeService::kBrokenSequence, Error::Kind::Invalid);
        }
        // Twenty columns and twenty placeholders, so the values must follow the column order.
        // classId is dereferenced because check() has already refused an empty one.
        t.exec(QStringLiteral(
                   "INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSMAN, CUSPHONE, CUSADDR, CUSFAX, CUSEMAIL, "
                   "CLASSID, CUSURL, CUSBANK, CUSACCNO, CUSTAXNO, CUSNOTE, CUSSTATE, INPUTDATE, LASTDATE, "
                   "YSMONEY, YFMONEY, OPERMAN, IMCODE) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {p.code,      p.name,     p.contact, p.phone,   p.addr,    p.fax,   p.email,
                *p.classId,  p.url,      p.bank,    p.accNo,   p.taxNo,   p.note,  p.inUse,
                p.inputDate, p.lastDate, p.ysMoney, p.yfMoney, p.operMan, p.imCode});
    });
    return p;
}

Partner PartnerStore::update(const Partner& in, const QString& operatorName)
{
    check(in, false);
    Partner p = normalized(in, operatorName);
    // The code serves only as the WHERE key. INPUTDATE, YSMONEY and YFMONEY are not in the SET
    // list, so the values the caller holds for them are returned but not written.
    const qint64 n = m_con.exec(
        QStringLiteral(
            "UPDATE ZLCUSTOM SET CUSNAME=?, CUSMAN=?, CUSPHONE=?, CUSADDR=?, CUSFAX=?, CUSEMAIL=?, "
            "CLASSID=?, CUSURL=?, CUSBANK=?, CUSACCNO=?, CUSTAXNO=?, CUSNOTE=?, CUSSTATE=?, LASTDATE=?, "
            "OPERMAN=?, IMCODE=? WHERE CUSCODE=?"),
        {p.name, p.contact, p.phone, p.addr, p.fax, p.email, *p.classId, p.url, p.bank, p.accNo, p.taxNo,
         p.note, p.inUse, p.lastDate, p.operMan, p.imCode, p.code});
    // No row has this code, so nothing was written; the caller gets NotFound instead of a silent
    // success.
    if (n == 0)
        throw Error(kNotFound, Error::Kind::NotFound);
    return p;
}

std::optional<Partner> PartnerStore::find(const QString& code)
{
    const auto r = m_con.queryOne(QStringLiteral("SELECT * FROM ZLCUSTOM WHERE CUSCODE=?"), {code.trimmed()});
    if (!r)
        return std::nullopt;
    return partnerFromRow(*r);
}

bool PartnerStore::isInUse(const QString& code)
{
    return m_con
        .queryOne(QStringLiteral("SELECT FIRST 1 CUSCODE FROM BUSBILL WHERE CUSCODE=?"), {code.trimmed()})
        .has_value();
}

void PartnerStore::remove(const QString& code)
{
    // The use check runs before the delete and outside any transaction. Deleting a code that does
    // not exist is not reported.
    if (isInUse(code))
        throw Error(kInUse, Error::Kind::Invalid);
    m_con.exec(QStringLiteral("DELETE FROM ZLCUSTOM WHERE CUSCODE=?"), {code.trimmed()});
}

bool PartnerStore::renameCode(const QString& oldCode, const QString& newCode, const QString& operatorName)
{
    const QString from = oldCode.trimmed();
    const QString to = newCode.trimmed();
    if (to.isEmpty())
        return false;
    // Refuses any target a partner already holds, including a rename of a code to itself.
    if (m_con.queryOne(QStringLiteral("SELECT CUSCODE FROM ZLCUSTOM WHERE CUSCODE=?"), {to}))
        throw Error(kNewCodeTaken, Error::Kind::Invalid);
    // The bills are rewritten first, then the partner. If the partner row is missing, the throw
    // rolls back the bill update as well.
    m_con.transact([&](db::Transaction& t) {
        t.exec(QStringLiteral("UPDATE BUSBILL SET CUSCODE=? WHERE CUSCODE=?"), {to, from});
        if (t.exec(QStringLiteral("UPDATE ZLCUSTOM SET CUSCODE=? WHERE CUSCODE=?"), {to, from}) == 0)
            throw Error(kNotFound, Error::Kind::NotFound);
    });
    // The log is written only after the transaction has committed, so only a rename that took
    // effect is recorded.
    DataServices(m_con).writeLog(operatorName, QStringLiteral("修改往来单位编码：%1 -> %2").arg(from, to));
    return true;
}

int PartnerStore::regenerateQuickCodes(const QStringList& codes)
{
    return BaseDataQuery::regenerateQuickCodes(m_con, QStringLiteral("ZLCUSTOM"), QStringLiteral("CUSCODE"),
                                               QStringLiteral("CUSNAME"), codes);
}

PartnerPage PartnerStore::list(const PartnerFilter& f, int pageIndex, int pageSize)
{
    ListFilter filter;
    filter.field = f.field;
    filter.value = f.value;
    filter.exact = f.exact;
    // Only the search field, value and exactness are copied over; the class choice goes through
    // classScope with the partner tree.
    filter.classIds = BaseDataQuery::classScope(m_con, ClassTreeService::Tree::Partner, f.classId);
    const ListStatement st = BaseDataQuery::listStatement(listTable(), filter);
    const auto [rows, more] = BaseDataQuery::page(m_con, st.sql, st.params, pageIndex, pageSize);
    PartnerPage page;
    for (const db::Row& r : rows)
        page.rows.append(partnerFromRow(r));
    page.more = more;
    return page;
}

} // namespace qv

/*
 * Checks, stores, reads and lists ZLEMPLOYEE rows. add and update first call check, then
 * normalized trims the texts and fills the quick code, operator and change date before writing.
 * add can draw the number from CodeService inside the same transaction as its insert. list turns
 * an EmployeeFilter into a ListFilter and hands it to BaseDataQuery, which resolves the department
 * with its subclasses, builds the statement and fetches one page. employeeFromRow maps each row
 * back.
 */
#include "services/basedata/EmployeeStore.h"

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

Employee employeeFromRow(const db::Row& r)
{
    Employee e;
    e.code = r.text("EMPCODE");
    e.name = r.text("EMPNAME");
    e.sex = r.text("EMPSEX");
    e.phone = r.text("EMPPHONE");
    e.addr = r.text("EMPADDR");
    e.note = r.text("EMPNOTE");
    // A NULL class leaves classId empty, not 0.
    if (!r.isNull("CLASSID"))
        e.classId = r.integer("CLASSID");
    e.inDate = r.date("EMPINDATE");
    e.inService = r.boolean("EMPSTATE");
    e.imCode = r.text("IMCODE");
    e.inputDate = r.text("INPUTDATE");
    e.lastDate = r.text("LASTDATE");
    e.operMan = r.text("OPERMAN");
    return e;
}

// Trims the texts and fills the quick code, operator and change date (EmployeeStore::check has passed).
Employee normalized(const Employee& in, const QString& operatorName)
{
    Employee e = in;
    for (QString* s : {&e.code, &e.name, &e.sex, &e.phone, &e.addr, &e.note})
        *s = s->trimmed();
    // The quick code is recomputed from the trimmed name on every save, so it follows each rename.
    e.imCode = imCode(e.name).trimmed();
    e.operMan = operatorName.trimmed();
    e.lastDate = TextUtil::nowText();
    return e;
}

db::Value dateValue(const QDate& d)
{
    // An invalid date, such as a default QDate, is stored as NULL.
    return d.isValid() ? db::Value(d) : db::Value();
}

} // namespace

const QStringList& EmployeeStore::searchFields()
{
    static const QStringList fields{"EMPCODE", "EMPNAME",  "EMPSEX", "EMPPHONE",
                                    "EMPADDR", "EMPSTATE", "IMCODE", "EMPNOTE"};
    return fields;
}

const BaseDataQuery::ListTable& EmployeeStore::listTable()
{
    // Built once on first use. EMPSTATE is the in-use column that onlyInService filters on.
    static const BaseDataQuery::ListTable table{QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE"),
                                                searchFields(), QStringLiteral("EMPSTATE"),
                                                QStringLiteral("EMPCODE ASC")};
    return table;
}

void EmployeeStore::check(const Employee& e, const std::optional<QString>& oldCode, bool autoCode)
{
    const auto refuse = [](const QString& message, const char* field) {
        throw Error(message, Error::Kind::Invalid, QString::fromLatin1(field));
    };
    const QString code = e.code.trimmed();
    // An edit always needs a number. A new employee needs one unless it is numbered automatically.
    const bool numbered = oldCode || !autoCode;
    if (numbered && code.isEmpty())
        refuse(kCodeBlank, "code");
    if (e.name.trimmed().isEmpty())
        refuse(kNameBlank, "name");
    if (e.sex.trimmed().isEmpty())
        refuse(kSexBlank, "sex");
    if (!e.classId)
        refuse(kClassBlank, "class");
    // The department must still exist; it is looked up through a ClassTreeService on the same
    // connection.
    if (!ClassTreeService(m_con).classExists(ClassTreeService::Tree::Employee, *e.classId))
        refuse(kClassMissing, "class");
    // On an edit only a changed number is looked up, so "E001" saved as " E001 " is not rejected
    // as a duplicate of itself. An automatic number is not looked up here because it is only drawn
    // at the insert.
    const bool newNumber = oldCode ? code != oldCode->trimmed() : numbered;
    if (newNumber &&
        DataServices(m_con).haveValue(QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE"), code))
        refuse(oldCode ? kCodeTakenOnEdit : kCodeTaken, "code");
}

Employee EmployeeStore::add(const Employee& in, const QString& operatorName, bool autoCode)
{
    check(in, std::nullopt, autoCode);
    Employee e = normalized(in, operatorName);
    // A new row's input date equals its change date.
    e.inputDate = e.lastDate;
    m_con.transact([&](db::Transaction& t) {
        if (autoCode) {
            // The code is drawn inside the insert's transaction. An empty code throws, so the
            // transaction is abandoned before the insert.
            e.code = CodeService::nextAutoCode(t, AutoCodeKind::Employee).code;
            if (e.code.isEmpty())
                throw Error(CodeService::kBrokenSequence, Error::Kind::Invalid);
        }
        t.exec(QStringLiteral(
                   "INSERT INTO ZLEMPLOYEE (CLASSID, EMPCODE, EMPNAME, EMPSEX, EMPPHONE, EMPADDR, EMPINDATE, "
                   "EMPSTATE, EMPNOTE, OPERMAN, INPUTDATE, LASTDATE, IMCODE) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {*e.classId, e.code, e.name, e.sex, e.phone, e.addr, dateValue(e.inDate), e.inService, e.note,
                e.operMan, e.inputDate, e.lastDate, e.imCode});
    });
    return e;
}

Employee EmployeeStore::update(const QString& oldCode, const Employee& in, const QString& operatorName)
{
    check(in, oldCode);
    Employee e = normalized(in, operatorName);
    // The row is found by the trimmed old number, while the number written is the new trimmed one.
    const QString from = oldCode.trimmed();
    qint64 n = 0;
    try {
        n = m_con.exec(
            QStringLiteral("UPDATE ZLEMPLOYEE SET CLASSID=?, EMPCODE=?, EMPNAME=?, EMPSEX=?, EMPPHONE=?, "
                           "EMPADDR=?, EMPINDATE=?, EMPSTATE=?, EMPNOTE=?, OPERMAN=?, LASTDATE=?, IMCODE=? "
                           "WHERE EMPCODE=?"),
            {*e.classId, e.code, e.name, e.sex, e.phone, e.addr, dateValue(e.inDate), e.inService, e.note,
             e.operMan, e.lastDate, e.imCode, from});
    } catch (const Error& err) {
        // Another client took the number between the check and the update.
        if (err.kind() == Error::Kind::UniqueViolation)
            throw Error(kCodeTakenOnEdit, Error::Kind::Invalid);
        throw;
    }
    // No row carried the old number, for example because it was deleted after it was read.
    if (n == 0)
        throw Error(kNotFound, Error::Kind::NotFound);
    return e;
}

std::optional<Employee> EmployeeStore::find(const QString& code)
{
    const auto r =
        m_con.queryOne(QStringLiteral("SELECT * FROM ZLEMPLOYEE WHERE EMPCODE=?"), {code.trimmed()});
    if (!r)
        return std::nullopt;
    return employeeFromRow(*r);
}

void EmployeeStore::remove(const QString& code)
{
    // Deleting a number that no row has does nothing and throws nothing.
    m_con.exec(QStringLiteral("DELETE FROM ZLEMPLOYEE WHERE EMPCODE=?"), {code.trimmed()});
}

int EmployeeStore::regenerateQuickCodes(const QStringList& codes)
{
    return BaseDataQuery::regenerateQuickCodes(m_con, QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE"),
                                               QStringLiteral("EMPNAME"), codes);
}

EmployeePage EmployeeStore::list(const EmployeeFilter& f, int pageIndex, int pageSize)
{
    ListFilter filter;
    filter.field = f.field;
    filter.value = f.value;
    filter.exact = f.exact;
    // No department or department 0 gives an empty list, so the statement gets no class condition.
    filter.classIds = BaseDataQuery::classScope(m_con, ClassTreeService::Tree::Employee, f.classId);
    filter.onlyInUse = f.onlyInService;
    const ListStatement st = BaseDataQuery::listStatement(listTable(), filter);
    // `more` tells the caller whether a further page exists.
    const auto [rows, more] = BaseDataQuery::page(m_con, st.sql, st.params, pageIndex, pageSize);
    EmployeePage page;
    for (const db::Row& r : rows)
        page.rows.append(employeeFromRow(r));
    page.more = more;
    return page;
}

} // namespace qv

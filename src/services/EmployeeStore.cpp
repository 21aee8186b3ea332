/*
 * Keeps employee records in ZLEMPLOYEE. add and update first pass the input through normalized,
 * which trims it, validates it and stamps the quick code, operator and time; they then check that
 * the code is free and write every column in one statement. find and remove work by trimmed code,
 * list builds a filtered select and fetches one page, and regenerateQuickCodes recomputes IMCODE
 * from stored names. fromRow maps a row back into an Employee. Work needing several statements
 * runs inside m_con.transact, and each such lambda resets its outputs at its start, so no results
 * remain from an earlier run of it.
 */
#include "services/EmployeeStore.h"

#include "core/Error.h"
#include "core/ImCode.h"
#include "core/TextUtil.h"
#include "data/Transaction.h"
#include "services/ClassTreeService.h"
#include "services/CodeService.h"
#include "services/DataServices.h"
#include "services/LikePattern.h"
#include "services/SchemaNames.h"

namespace qv {

namespace {

Employee fromRow(const db::Row& r)
{
    Employee e;
    e.code = r.text("EMPCODE");
    e.name = r.text("EMPNAME");
    e.sex = r.text("EMPSEX");
    e.phone = r.text("EMPPHONE");
    e.addr = r.text("EMPADDR");
    e.note = r.text("EMPNOTE");
    // A null CLASSID leaves classId unset rather than zero.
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

// Trims and checks in the dialog's order (number, name, sex, department).
Employee normalized(const Employee& in, const QString& operatorName, bool codeRequired)
{
    Employee e = in;
    // Only the free-text fields are trimmed; classId and the dates pass through unchanged.
    for (QString* s : {&e.code, &e.name, &e.sex, &e.phone, &e.addr, &e.note})
        *s = s->trimmed();
    if (codeRequired && e.code.isEmpty())
        throw Error(EmployeeStore::kCodeBlank, Error::Kind::Invalid);
    if (e.name.isEmpty())
        throw Error(EmployeeStore::kNameBlank, Error::Kind::Invalid);
    if (e.sex.isEmpty())
        throw Error(EmployeeStore::kSexBlank, Error::Kind::Invalid);
    // An unset classId is rejected here. add and update then dereference it without checking
    // again.
    if (!e.classId)
        throw Error(EmployeeStore::kClassBlank, Error::Kind::Invalid);
    // The quick code, the operator and the last-change time always come from this call, whatever
    // the input held.
    e.imCode = imCode(e.name).trimmed();
    e.operMan = operatorName.trimmed();
    e.lastDate = TextUtil::nowText();
    return e;
}

QString marks(qsizetype n)
{
    QStringList m;
    // Example: marks(3) gives "?,?,?", one placeholder for each value in an IN list.
    m.fill(QStringLiteral("?"), n);
    return m.join(QLatin1Char(','));
}

db::Value dateValue(const QDate& d)
{
    // An invalid or unset date is stored as NULL.
    return d.isValid() ? db::Value(d) : db::Value();
}

} // namespace

const QStringList& EmployeeStore::searchFields()
{
    // list accepts a filter field only if its upper-cased name is in this list. Any other field is
    // refused before any SQL is built.
    static const QStringList fields{"EMPCODE", "EMPNAME", "EMPSEX", "EMPPHONE",
                                    "EMPADDR", "IMCODE",  "EMPNOTE"};
    return fields;
}

Employee EmployeeStore::add(const Employee& in, const QString& operatorName, bool autoCode)
{
    Employee e = normalized(in, operatorName, !autoCode);
    // The duplicate check only runs when the caller supplies the code. An automatic code is drawn
    // inside the insert's transaction instead.
    if (!autoCode &&
        DataServices(m_con).haveValue(QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE"), e.code))
        throw Error(kCodeTaken, Error::Kind::Invalid);
    // For a new record the input date equals the last-change date, both taken in normalized.
    e.inputDate = e.lastDate;
    m_con.transact([&](db::Transaction& t) {
        if (autoCode) {
            // An empty code from the sequence throws inside the transaction, so no row is
            // inserted.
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
    // The returned record carries the trimmed fields, the stamps and any generated code.
    return e;
}

Employee EmployeeStore::update(const QString& oldCode, const Employee& in, const QString& operatorName)
{
    Employee e = normalized(in, operatorName, true);
    // The WHERE clause uses the old code, so changing EMPCODE updates the same row under its old
    // key.
    const QString from = oldCode.trimmed();
    // The check only runs when the code changes; an unchanged code would find the record itself.
    if (e.code != from &&
        DataServices(m_con).haveValue(QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE"), e.code))
        throw Error(kCodeTakenOnEdit, Error::Kind::Invalid);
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
    // Zero affected rows means no row had the old code.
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
    return fromRow(*r);
}

void EmployeeStore::remove(const QString& code)
{
    // No error is raised when no row matches.
    m_con.exec(QStringLiteral("DELETE FROM ZLEMPLOYEE WHERE EMPCODE=?"), {code.trimmed()});
}

int EmployeeStore::regenerateQuickCodes(const QStringList& codes)
{
    // An empty list returns 0 before any SQL, since an empty IN list is not valid SQL.
    if (codes.isEmpty())
        return 0;
    int changed = 0;
    db::Params ps;
    for (const QString& c : codes)
        ps.append(c.trimmed());
    m_con.transact([&](db::Transaction& t) {
        changed = 0;
        QList<db::Params> sets;
        // One query with an IN list reads all the names. Codes that match no row simply produce no
        // update, so changed counts only the rows actually rewritten.
        for (const db::Row& r :
             t.query(QStringLiteral("SELECT EMPCODE, EMPNAME FROM ZLEMPLOYEE WHERE EMPCODE IN (%1)")
                         .arg(marks(codes.size())),
                     ps))
            sets.append({imCode(r.text("EMPNAME")).trimmed(), r.text("EMPCODE").trimmed()});
        for (qint64 n : t.execBatch(QStringLiteral("UPDATE ZLEMPLOYEE SET IMCODE=? WHERE EMPCODE=?"), sets))
            changed += int(n);
    });
    return changed;
}

EmployeePage EmployeeStore::list(const EmployeeFilter& f, int pageIndex, int pageSize)
{
    QString where = QStringLiteral(" WHERE 1=1");
    db::Params ps;
    // A filter is only applied when both the field and the trimmed value are non-empty.
    if (!f.field.isEmpty() && !f.value.trimmed().isEmpty()) {
        if (!searchFields().contains(f.field.toUpper()))
            throw Error(QStringLiteral("不能按该字段查询：%1").arg(f.field), Error::Kind::Invalid);
        const QString col = SchemaNames::column(QStringLiteral("ZLEMPLOYEE"), f.field);
        // Exact matching compares for equality. Otherwise the value is wrapped into a contains
        // pattern and matched with LIKE plus its escape clause.
        if (f.exact) {
            where += QStringLiteral(" AND %1=?").arg(col);
            ps.append(f.value.trimmed());
        } else {
            where += QStringLiteral(" AND %1 LIKE ?%2").arg(col, LikePattern::kEscapeClause);
            ps.append(LikePattern::contains(f.value.trimmed()));
        }
    }
    // A class id of 0 means no class filter. Any other id matches that class and every class below
    // it.
    if (f.classId && *f.classId != 0) {
        const QList<qint64> ids =
            ClassTreeService(m_con).descendantsAndSelf(ClassTreeService::Tree::Employee, *f.classId);
        where += QStringLiteral(" AND CLASSID IN (%1)").arg(marks(ids.size()));
        for (qint64 id : ids)
            ps.append(id);
    }
    if (f.onlyInService)
        where += QStringLiteral(" AND EMPSTATE=TRUE");
    const QString sql =
        QStringLiteral("SELECT * FROM ZLEMPLOYEE") + where + QStringLiteral(" ORDER BY EMPCODE ASC");
    EmployeePage page;
    m_con.transact(
        [&](db::Transaction& t) {
            // One row more than a page is fetched to learn whether another page exists. Example:
            // pageIndex 2 and pageSize 50 give skip 100 and first 51, which is ROWS 101 TO 151. If
            // 51 rows come back, more is true and only 50 are kept. The product is formed in
            // qint64 so large page numbers do not overflow int.
            const db::Rows rows = t.queryPage(sql, ps, qint64(pageIndex) * pageSize, pageSize + 1);
            page.rows.clear();
            for (int i = 0; i < rows.size() && i < pageSize; ++i)
                page.rows.append(fromRow(rows[i]));
            page.more = rows.size() > pageSize;
        },
        true);
    return page;
}

} // namespace qv

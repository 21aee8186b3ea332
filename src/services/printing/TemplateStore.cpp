/*
 * Reads and writes print templates in the REPORTS table through a db::Connection, one row per
 * template with its name, kind, visibility, order number and stored document. Names are trimmed
 * before every lookup and write. saveDocument and insert first pass the document through
 * ReportFile::read, so a document it throws on is never written. insert and rename run their name
 * check and their write inside one transaction.
 */
#include "services/printing/TemplateStore.h"

#include "core/Error.h"
#include "data/Transaction.h"
#include "services/printing/ReportFile.h"

namespace qv::print {

namespace {
// Maps one row of either list query into an entry; ORDERNO and TYPE are narrowed to int.
TemplateEntry entryOf(const db::Row& r)
{
    TemplateEntry e;
    e.name = r.text(QStringLiteral("REPORTNAME"));
    e.visible = r.boolean(QStringLiteral("ISVISIBLE"));
    e.orderNo = int(r.integer(QStringLiteral("ORDERNO")));
    e.type = int(r.integer(QStringLiteral("TYPE")));
    return e;
}
} // namespace

QList<TemplateEntry> TemplateStore::list(int type, bool showHidden)
{
    // Only fixed text is joined into the statement; the kind is bound as a parameter, and ties in
    // ORDERNO are broken by name.
    const QString sql = QStringLiteral("select reportname, isvisible, orderno, type from Reports WHERE ") +
                        (showHidden ? QStringLiteral(" 1=1 ") : QStringLiteral(" ISVISIBLE=TRUE ")) +
                        QStringLiteral(" AND TYPE=? ORDER BY ORDERNO ASC, REPORTNAME ASC ");
    QList<TemplateEntry> out;
    for (const auto& r : m_con.query(sql, {type}))
        out << entryOf(r);
    return out;
}

QList<TemplateEntry> TemplateStore::all()
{
    QList<TemplateEntry> out;
    for (const auto& r :
         m_con.query(QStringLiteral("select reportname, isvisible, orderno, type from Reports "
                                    "ORDER BY TYPE, ORDERNO, REPORTNAME")))
        out << entryOf(r);
    return out;
}

bool TemplateStore::exists(const QString& name)
{
    // Matches on the trimmed name over all kinds.
    return m_con.queryOne(QStringLiteral("SELECT 1 FROM REPORTS WHERE REPORTNAME=?"), {name.trimmed()})
        .has_value();
}

QByteArray TemplateStore::document(const QString& name)
{
    const auto row =
        m_con.queryOne(QStringLiteral("SELECT ReportOBJ FROM REPORTS WHERE ReportName=?"), {name.trimmed()});
    // No row for the trimmed name is reported as NotFound.
    if (!row)
        throw Error(QStringLiteral("没有名为“%1”的报表格式。").arg(name.trimmed()), Error::Kind::NotFound);
    return row->bytes(QStringLiteral("REPORTOBJ"));
}

void TemplateStore::saveDocument(const QString& name, const QByteArray& document)
{
    // The reader runs before the update, so a document it throws on leaves the stored one
    // unchanged.
    ReportFile::read(document); // never store what cannot be read back
    const qint64 n = m_con.exec(QStringLiteral("UPDATE REPORTS SET ReportOBJ=? WHERE ReportName=?"),
                                {document, name.trimmed()});
    // exec returns the count of updated rows; zero means no template has that name.
    if (n == 0)
        throw Error(QStringLiteral("没有名为“%1”的报表格式。").arg(name.trimmed()), Error::Kind::NotFound);
}

QString TemplateStore::insert(const QString& name, int type, const QByteArray& document,
                              std::optional<int> orderNo, bool visible)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        throw Error(QStringLiteral("请输入报表格式名称。"), Error::Kind::Invalid);
    if (!PrintKinds::fromValue(type))
        throw Error(QStringLiteral("打印类型 %1 不存在。").arg(type), Error::Kind::Invalid);
    QString note;
    // The reader fills note with its remark on the encoding, which is returned to the caller.
    ReportFile::read(document, &note);
    m_con.transact([&](db::Transaction& tra) {
        // A taken name throws kExists before the insert runs.
        if (tra.queryOne(QStringLiteral("SELECT 1 FROM REPORTS WHERE REPORTNAME=?"), {n}))
            throw Error(kExists, Error::Kind::Invalid);
        int order = 1;
        if (orderNo) {
            order = *orderNo;
        } else {
            const auto last =
                tra.queryOne(QStringLiteral("SELECT MAX(ORDERNO) AS LAST FROM REPORTS WHERE TYPE=?"), {type});
            // Without an explicit order the template goes one past the kind's highest ORDERNO,
            // e.g. orders 1, 2 and 5 give 6; a kind with no rows yet has a NULL maximum and starts
            // at 1.
            if (last && !last->isNull(QStringLiteral("LAST")))
                order = int(last->integer(QStringLiteral("LAST"))) + 1;
        }
        tra.exec(QStringLiteral("insert into reports(orderno, isvisible, type, reportname, reportobj)"
                                "VALUES(?, ?, ?, ?, ?)"),
                 {order, visible, type, n, document});
    });
    return note;
}

void TemplateStore::remove(const QString& name, int type)
{
    // Both name and kind must match; a pair that matches no row deletes nothing and raises no
    // error.
    m_con.exec(QStringLiteral("delete from reports where reportname=? and type=?"), {name.trimmed(), type});
}

void TemplateStore::setOrder(const QString& name, int orderNo)
{
    // Matches by name alone; an unknown name updates nothing and raises no error.
    m_con.exec(QStringLiteral("UPDATE REPORTS SET ORDERNO=? WHERE REPORTNAME=?"), {orderNo, name.trimmed()});
}

void TemplateStore::rename(const QString& name, const QString& newName)
{
    const QString n = newName.trimmed();
    if (n.isEmpty())
        throw Error(QStringLiteral("请输入报表名称。"), Error::Kind::Invalid);
    // The name is the key of the table: a second template of the same name would make lookups by name
    // ambiguous, so a taken name is refused here.
    m_con.transact([&](db::Transaction& tra) {
        // Renaming to the same trimmed name skips the check, which would otherwise find the
        // template itself.
        if (n != name.trimmed() &&
            tra.queryOne(QStringLiteral("SELECT 1 FROM REPORTS WHERE REPORTNAME=?"), {n}))
            throw Error(kExists, Error::Kind::Invalid);
        tra.exec(QStringLiteral("UPDATE REPORTS SET REPORTNAME=? WHERE REPORTNAME=?"), {n, name.trimmed()});
    });
}

void TemplateStore::setVisible(const QString& name, bool visible)
{
    m_con.exec(QStringLiteral("UPDATE REPORTS SET ISVISIBLE=? WHERE REPORTNAME=?"),
               {visible, name.trimmed()});
}

} // namespace qv::print

/*
 * Keeps every SYSFIELDINFO row in memory and answers the forms' caption lookups from it, comparing
 * table, flag and field without regard to case. Until load or setEntries has run, lookups find no
 * rows.
 */
#include "services/layout/FieldCaptions.h"

namespace qv {

namespace {
bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void FieldCaptions::load(db::Connection& con)
{
    QList<Entry> entries;
    for (const db::Row& r : con.query("SELECT * FROM SYSFIELDINFO"))
        entries.append({r.text("FTABLENAME"), r.text("FFIELDNAME"), r.text("SHOWNAME"), r.text("FLAG")});
    // m_entries is replaced only after every row has been read.
    m_entries = std::move(entries);
}

QList<FieldCaptions::Entry> FieldCaptions::matching(const Filter& filter) const
{
    QList<Entry> out;
    for (const Entry& e : m_entries) {
        if (!same(e.table, filter.table))
            continue;
        // An unset flag or field matches any value; a set but empty one matches only empty values.
        if (filter.flag && !same(e.flag, *filter.flag))
            continue;
        if (filter.field && !same(e.field, *filter.field))
            continue;
        out.append(e);
    }
    return out;
}

QStringList FieldCaptions::applyTo(const QStringList& fieldNames, const QStringList& captions,
                                   const Filter& filter) const
{
    QStringList result = captions;
    for (const Entry& e : matching(filter)) {
        for (int i = 0; i < fieldNames.size() && i < result.size(); ++i) {
            // Only the first column with this field is renamed, and a later matching entry
            // overwrites an earlier one: entries "Name"→"A" then "NAME"→"B" leave that column as
            // "B".
            if (same(fieldNames[i], e.field)) {
                result[i] = e.showName.trimmed();
                break;
            }
        }
    }
    return result;
}

QString FieldCaptions::onlyOne(const QString& defaultCaption, const Filter& filter) const
{
    const QList<Entry> m = matching(filter);
    return m.isEmpty() ? defaultCaption : m.first().showName;
}

} // namespace qv

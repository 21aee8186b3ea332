/*
 * Writes user-chosen grid captions to SYSFIELDINFO and mirrors them into the shared FieldCaptions
 * copy. It also maps a form name to the flag its captions are stored under. store runs every
 * upsert inside one database transaction first. Only after that does it edit a copy of the
 * in-memory entries and hand it back with setEntries.
 */
#include "services/layout/FieldCaptionStore.h"

#include "data/Transaction.h"

namespace qv {

QString FieldCaptionStore::formFlag(const QString& formName)
{
    static const QStringList flagged = {
        QStringLiteral("SXCH"), QStringLiteral("SXTH"), QStringLiteral("CKJH"),
        QStringLiteral("CKTH"), QStringLiteral("SPRK"), QStringLiteral("SPCK"),
        QStringLiteral("LRCH"), QStringLiteral("LRTH"), QStringLiteral("SCRK")};
    // Trimming and lower-casing make the match ignore spaces and case: " FrmSprk " gives "SPRK",
    // returned in the upper-case spelling of the list.
    const QString name = formName.trimmed().toLower();
    for (const QString& flag : flagged)
        if (name == QStringLiteral("frm") + flag.toLower())
            return flag;
    return {};
}

void FieldCaptionStore::store(const QString& table, const QString& flag, const QList<Caption>& captions)
{
    if (table.trimmed().isEmpty())
        return;
    // Without a flag, the first row of this table and field is updated whatever its flag is, and
    // that row takes the empty flag.
    const bool byFlag = !flag.isEmpty();
    const QString where = byFlag ? QStringLiteral(" WHERE FTABLENAME=? AND FFIELDNAME=? AND FLAG=?")
                                 : QStringLiteral(" WHERE FTABLENAME=? AND FFIELDNAME=?");
    const QString update =
        QStringLiteral("UPDATE SYSFIELDINFO SET FTABLENAME=?, SHOWNAME=?, FFIELDNAME=?, FLAG=?") + where +
        QStringLiteral(" ROWS 1");
    const QString insert = QStringLiteral(
        "INSERT INTO SYSFIELDINFO (FTABLENAME, SHOWNAME, FFIELDNAME, FLAG) VALUES (?, ?, ?, ?)");

    m_con.transact([&](db::Transaction& t) {
        for (const Caption& c : captions) {
            // The first four values fill SET and the next two (table, field) fill WHERE; the flag
            // becomes a seventh value only when the WHERE has a third placeholder.
            db::Params params{table, c.showName, c.field, flag, table, c.field};
            if (byFlag)
                params.append(flag);
            // An update result of 0 is taken as no row found, so the caption is inserted instead.
            if (t.exec(update, params) == 0)
                t.exec(insert, {table, c.showName, c.field, flag});
        }
    });

    QList<FieldCaptions::Entry> entries = m_memory.entries();
    for (const Caption& c : captions) {
        bool found = false;
        for (FieldCaptions::Entry& e : entries) {
            // The same row choice as the SQL: the first entry with an equal table and field
            // (compared exactly here), and an equal flag only when one is given.
            if (e.table == table && e.field == c.field && (!byFlag || e.flag == flag)) {
                e = {table, c.field, c.showName, flag};
                found = true;
                break;
            }
        }
        if (!found)
            entries.append({table, c.field, c.showName, flag});
    }
    m_memory.setEntries(std::move(entries));
}

} // namespace qv

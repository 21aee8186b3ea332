#pragma once

#include "data/Connection.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv {

// Column captions chosen by the user (SYSFIELDINFO), read once per run and filtered in memory.
class FieldCaptions
{
public:
    struct Entry
    {
        QString table; // FTABLENAME
        QString field; // FFIELDNAME
        QString showName;
        QString flag;
    };
    // A filter as the forms build it: the table, and optionally the form flag and the field. Matching
    // ignores case.
    struct Filter
    {
        QString table;
        std::optional<QString> flag;
        std::optional<QString> field;
    };

    void load(db::Connection& con);
    void setEntries(QList<Entry> entries) { m_entries = std::move(entries); }
    const QList<Entry>& entries() const { return m_entries; }

    // Matching rows in their stored order.
    QList<Entry> matching(const Filter& filter) const;
    // For a grid: applies to each column (by field name, ignoring case) the trimmed caption of every
    // matching row; columns without a row keep their caption. Returns the captions in column order.
    QStringList applyTo(const QStringList& fieldNames, const QStringList& captions, const Filter& filter) const;
    // The caption of the first matching row, untrimmed, or `defaultCaption`.
    QString onlyOne(const QString& defaultCaption, const Filter& filter) const;

private:
    QList<Entry> m_entries;
};

} // namespace qv

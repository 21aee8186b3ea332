#pragma once

#include "data/Connection.h"
#include "services/layout/FieldCaptions.h"

#include <QList>
#include <QString>

namespace qv {

// Stores the column captions a user gives a grid (SYSFIELDINFO) and keeps the session's in-memory copy in
// step, so that the next form that applies captions sees them without reading the table again.
class FieldCaptionStore
{
public:
    struct Caption
    {
        QString field;    // FFIELDNAME
        QString showName; // SHOWNAME
    };

    // The flag that tells apart the captions of the bill forms sharing one table ("frmSPRK" → "SPRK");
    // empty for every other form.
    static QString formFlag(const QString& formName);

    FieldCaptionStore(db::Connection& con, FieldCaptions& memory) : m_con(con), m_memory(memory) {}

    // For each caption: the first row with this table and field (and this flag, when it is not empty) is
    // updated, or a row is appended when there is none. One transaction for all; the in-memory copy
    // changes only after it committed. An empty table stores nothing.
    void store(const QString& table, const QString& flag, const QList<Caption>& captions);

private:
    db::Connection& m_con;
    FieldCaptions& m_memory;
};

} // namespace qv

#pragma once

#include "data/Connection.h"

#include <QList>
#include <QSet>
#include <QString>

namespace qv {

// Clearing of tables ("系统初始化"). The fifteen tables are offered in a fixed order.
//
// The account set stays consistent: a bill table is cleared together with its partner (a header with
// its lines, lines with their header) in one transaction; when bills are cleared and the stock table is
// kept, every stock quantity is recomputed from the audited bills that remain, in the same transaction.
// The stock table itself is cleared only together with every bill table (otherwise the audited bills
// that remain would no longer match the stock); alone it is refused ("已失败").
class DataClearing
{
public:
    struct Table
    {
        QString name;
        QString description;
    };
    enum class Status { None, Cleared, Failed };

    static const QList<Table>& tables();
    static QSet<QString> businessTables(); // "清空业务数据，保留基础资料"

    explicit DataClearing(db::Connection& con) : m_con(con) {}

    // Clears the ticked tables (names as in tables(), any case) and writes the log entry; returns the
    // status of every table in order. A failure of one table does not stop the others.
    QList<Status> clear(const QSet<QString>& ticked, const QString& operatorName);

private:
    db::Connection& m_con;
};

} // namespace qv

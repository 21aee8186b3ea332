#pragma once

#include "services/bills/BillKind.h"

#include <QString>

namespace qv::db {
class Connection;
}

namespace qv {

// What a new bill starts with, so an operator does not pick the same entries on every bill.
class BillDefaults
{
public:
    explicit BillDefaults(db::Connection& con) : m_con(con) {}

    // The stock-in or stock-out type of the operator's most recently saved bill of that kind; without
    // one, the first entry of the type list (kind 10 or 11); empty when the list is empty too.
    QString stockType(BillKind kind, const QString& operatorLogin);

    // The warehouse a new bill starts with: `configured` (the settings' default) when given, else the only
    // warehouse in use; empty when there are several and none is configured.
    QString warehouse(const QString& configured);
    // The handler likewise: `configured`, else the name of the only employee in use.
    QString handler(const QString& configured);

private:
    db::Connection& m_con;
};

} // namespace qv

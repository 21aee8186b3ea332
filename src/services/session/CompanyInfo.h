#pragma once

#include "data/Connection.h"

#include <QString>

namespace qv {

// The own company's details (ZLCOMPANY), each trimmed.
struct CompanyInfo
{
    QString name, addr, phone, fax, man, email, url, note, postcode;

    static CompanyInfo load(db::Connection& con); // empty values when the table has no row
};

} // namespace qv

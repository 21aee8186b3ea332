/*
 * Reads the own company's details from the ZlCompany table into a CompanyInfo, trimming each
 * column.
 */
#include "services/session/CompanyInfo.h"

namespace qv {

CompanyInfo CompanyInfo::load(db::Connection& con)
{
    CompanyInfo c;
    const auto row = con.queryOne("SELECT * FROM ZlCompany");
    // Without a row every field stays empty.
    if (!row)
        return c;
    c.name = row->text("CompanyName").trimmed();
    c.addr = row->text("CompanyAddr").trimmed();
    c.phone = row->text("CompanyPhone").trimmed();
    c.fax = row->text("CompanyFax").trimmed();
    c.man = row->text("CompanyMan").trimmed();
    c.email = row->text("CompanyEmail").trimmed();
    c.url = row->text("CompanyURL").trimmed();
    c.note = row->text("CompanyNote").trimmed();
    // The CompanyYB column fills postcode.
    c.postcode = row->text("CompanyYB").trimmed();
    return c;
}

} // namespace qv

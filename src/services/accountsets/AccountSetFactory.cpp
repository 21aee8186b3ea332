/*
 * Builds the account-set database, then opens it and adds the ready print templates.
 */
#include "services/accountsets/AccountSetFactory.h"

#include "data/Connection.h"
#include "data/DatabaseBuilder.h"
#include "services/printing/ReadyTemplates.h"

namespace qv {

void AccountSetFactory::create(const db::ConnectionParams& params)
{
    db::DatabaseBuilder::createAccountSet(params);
    db::Connection con(params);
    con.open();
    print::ReadyTemplates::ensure(con);
}

} // namespace qv

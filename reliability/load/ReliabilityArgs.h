#pragma once

#include "data/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace qv {
class Session;
}

namespace qv::reliability {

// "--name value" options of the reliability programs; a missing required option ends the program with
// a usage line.
class ReliabilityArgs
{
public:
    ReliabilityArgs(const QStringList& arguments); // without the program name and subcommand
    QString value(const QString& name) const;     // required
    QString value(const QString& name, const QString& fallback) const;
    int number(const QString& name, int fallback) const;
    bool has(const QString& name) const { return m_values.contains(name); }

private:
    QHash<QString, QString> m_values;
};

// Opens the account set "shop" as a client does: embedded when `--home` holds data/shop.FDB and no
// `--server` is given; otherwise through the account-set service (`--service-port`) on the server
// `--server HOST/PORT` with the SYSDBA password of the home's SysSet.ini. Logs in as admin.
std::unique_ptr<Session> openClientSession(const ReliabilityArgs& args);

} // namespace qv::reliability

#pragma once

#include "CommandContext.h"

#include "services/accountsets/RemoteAccountSets.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"

#include <memory>

namespace qv::kc {

// What the base-data and bill commands share: the account set they work on ("--accountset NAME", the
// first account set when absent; a LAN server's with "--server HOST/PORT") and the operator recorded on
// new rows ("--operator NAME").
struct BaseDataSession
{
    std::unique_ptr<Session> session;
    QString operatorName;

    // Takes both options from the arguments and opens the account set with the settings loaded.
    static BaseDataSession open(CommandContext& context);

    // The account set chosen on the command line, not opened yet: a command that checks the rest of its
    // line first takes these options, then its own, and opens only when the line is sound.
    class Pending
    {
    public:
        BaseDataSession open();

    private:
        friend struct BaseDataSession;
        QString m_home;
        std::optional<QString> m_wanted;
        QString m_operator;
        Settings m_settings;
        std::unique_ptr<RemoteAccountSets> m_remote;
    };
    static Pending take(CommandContext& context);
};

// "--format csv|json", csv when absent.
QString takeFormat(CommandArguments& args);
// "--NAME yes|no", false when absent.
bool takeYesNo(CommandArguments& args, const QString& name);
// An integer option; `fallback` when absent. Throws UsageError for text that is no integer.
qint64 takeInteger(CommandArguments& args, const QString& name, qint64 fallback);

// The options every base-data list takes: --field, --search, --match, --class, --page, --page-size, --format.
struct ListOptions
{
    QString format;
    QString field;
    QString value;
    bool exact = false;
    std::optional<qint64> classId;
    int pageIndex = 0; // zero-based
    int pageSize = 50;
};
ListOptions takeListOptions(CommandArguments& args, const QString& defaultField, int defaultPageSize,
                            const QString& group);

} // namespace qv::kc

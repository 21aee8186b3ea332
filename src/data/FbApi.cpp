/*
 * Gives the data layer process-wide Firebird master, util and dispatcher interfaces, and turns a
 * driver status vector into a qv::Error. Status::toError formats the driver's text and then
 * classifies the failure. Input problems (overlong text, characters the database cannot keep)
 * become Kind::Invalid with a message in the program's words. Other failures get their kind from
 * the error codes: ConnectionLost, UniqueViolation, LockConflict or Database. lostConnection then
 * rewrites ConnectionLost errors into the user message for where the break happened, and abortLink
 * cuts a remote link that no longer answers.
 */
#include "data/FbApi.h"

#include "data/ConnectionLoss.h"

#include <QString>
#include <ibase.h>

namespace qv::db::fb {

using namespace Firebird;

// A function-local static is created once, on first use, with thread-safe initialisation, and
// every later call returns the same pointer; util() and provider() follow the same pattern.
IMaster* master()
{
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    static IUtil* u = master()->getUtilInterface();
    return u;
}

IProvider* provider()
{
    static IProvider* p = master()->getDispatcher();
    return p;
}

// m_status is declared before m_wrapper, so it is initialised first and the wrapper is built over
// a live status. Copying is deleted so that the destructor disposes of that status exactly once.
Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status) {}

Status::~Status()
{
    m_status->dispose();
}

bool Status::failed() const
{
    return (m_wrapper.getState() & IStatus::STATE_ERRORS) != 0;
}

// Only the error state throws; a status holding nothing but warnings passes.
void Status::check()
{
    if (failed())
        throw toError();
}

namespace {

// The vector is a list of (argument type, value) pairs, and the first gds code that matches
// decides the kind. For example, a generic code followed by isc_conn_lost yields ConnectionLost.
qv::Error::Kind kindOf(const ISC_STATUS* vector)
{
    // Walk the status vector's codes: isc_arg_gds entries carry error numbers.
    for (const ISC_STATUS* p = vector; *p != isc_arg_end;) {
        const ISC_STATUS arg = *p++;
        if (arg == isc_arg_end)
            break;
        const ISC_STATUS value = *p++;
        if (arg == isc_arg_gds) {
            switch (value) {
            case isc_network_error:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_lost_db_connection:
            case isc_conn_lost:
            case isc_att_shutdown:
            case isc_shutdown:
                return qv::Error::Kind::ConnectionLost;
            case isc_unique_key_violation:
            case isc_no_dup:
                return qv::Error::Kind::UniqueViolation;
            case isc_deadlock:
            case isc_update_conflict:
            case isc_lock_conflict:
                return qv::Error::Kind::LockConflict;
            default:
                break;
            }
        } else if (arg == isc_arg_cstring) {
            // A counted string is type, length and pointer, so one more slot is skipped past the
            // pair already read.
            ++p; // a counted string takes two slots
        }
    }
    return qv::Error::Kind::Database;
}

// Text that does not fit its column, or characters the database cannot keep: the user typed it, so the
// message says so in the program's words. Empty for every other failure.
QString inputProblem(const ISC_STATUS* vector)
{
    bool truncated = false;
    bool badCharacter = false;
    ISC_STATUS limit = -1;
    ISC_STATUS actual = -1;
    for (const ISC_STATUS* p = vector; *p != isc_arg_end;) {
        const ISC_STATUS arg = *p++;
        const ISC_STATUS value = *p++;
        if (arg == isc_arg_gds) {
            truncated = truncated || value == isc_string_truncation;
            badCharacter = badCharacter || value == isc_transliteration_failed || value == isc_malformed_string;
            // isc_trunc_limits is followed by two number arguments: p already points past the
            // code, so p[1] and p[3] are the limit and the actual length. For example, 20 and 25
            // give the message with 20 and 25 filled in.
            if (value == isc_trunc_limits && p[0] == isc_arg_number && p[2] == isc_arg_number) {
                limit = p[1];
                actual = p[3];
            }
        } else if (arg == isc_arg_cstring) {
            ++p;
        }
    }
    // The order of preference is truncation with known limits, then plain truncation, then a bad
    // character.
    if (truncated && limit >= 0)
        return QStringLiteral("输入的文字太长：该项最多 %1 个字符，输入了 %2 个。").arg(limit).arg(actual);
    if (truncated)
        return QStringLiteral("输入的文字太长，超出了该项的长度。");
    if (badCharacter)
        return QStringLiteral("输入的文字含有数据库不能保存的字符。");
    return {};
}

} // namespace

// The input problem is checked first, so for an overlong value its message replaces the driver's
// text. formatStatus writes at most the 2048 bytes of buf.
qv::Error Status::toError() const
{
    char buf[2048];
    util()->formatStatus(buf, sizeof buf, const_cast<CheckStatusWrapper*>(&m_wrapper));
    const QString text = QString::fromUtf8(buf).trimmed();
    const QString problem = inputProblem(m_wrapper.getErrors());
    if (!problem.isEmpty())
        return qv::Error(problem, qv::Error::Kind::Invalid);
    return qv::Error(text, kindOf(m_wrapper.getErrors()));
}

bool isConnectionLost(const qv::Error& e)
{
    return e.kind() == qv::Error::Kind::ConnectionLost;
}

// A null attachment is ignored. The local status is dropped, so a failed cancel is not reported.
void abortLink(IAttachment* att)
{
    if (!att)
        return;
    Status st;
    att->cancelOperation(&st, fb_cancel_abort);
}

// For example, a lost-connection error raised at LostAt::Commit becomes kAtCommit followed by the
// first line of the driver's text in brackets. A message that already starts with one of the loss
// texts comes back unchanged, so wrapping it again in an outer layer does not add a second head.
qv::Error lostConnection(const qv::Error& driver, LostAt where)
{
    if (!isConnectionLost(driver))
        return driver;
    const QString& text = driver.message();
    if (ConnectionLoss::isLossMessage(text))
        return driver;
    const QString& head = where == LostAt::Work       ? ConnectionLoss::kLost
                          : where == LostAt::Reattach ? ConnectionLoss::kUnreachable
                                                      : ConnectionLoss::kAtCommit;
    const QString detail = text.section(QLatin1Char('\n'), 0, 0).trimmed();
    return qv::Error(detail.isEmpty() ? head : head + QStringLiteral("（") + detail + QStringLiteral("）"),
                     qv::Error::Kind::ConnectionLost);
}

} // namespace qv::db::fb

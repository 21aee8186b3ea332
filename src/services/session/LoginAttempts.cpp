#include "services/session/LoginAttempts.h"

#include "core/Error.h"
#include "core/TextUtil.h"

namespace qv {

const QString LoginAttempts::kSucceeded = QStringLiteral("login-ok");
const QString LoginAttempts::kFailed = QStringLiteral("login-failed");
const QString LoginAttempts::kRefused = QStringLiteral("login-refused");
const QString LoginAttempts::kUnknown = QStringLiteral("login-unknown");

namespace {

// More rows than it takes to reach the longest wait: older failures change nothing.
constexpr int kRowsRead = 24;

} // namespace

LoginAttempts::LoginAttempts(db::Connection& con, Clock clock) : m_con(con), m_clock(std::move(clock)) {}

qint64 LoginAttempts::nowMs()
{
    if (m_clock)
        return m_clock().toMSecsSinceEpoch();
    // The database's clock: every workstation of a shared account set reads the same one.
    const auto row =
        m_con.queryOne(QStringLiteral("SELECT DATEDIFF(MILLISECOND FROM TIMESTAMP '1970-01-01 00:00:00' "
                                      "TO CURRENT_TIMESTAMP) AS MS FROM RDB$DATABASE"));
    return row->integer("MS");
}

int LoginAttempts::waitAfter(int failures)
{
    if (failures < kFreeFailures)
        return 0;
    qint64 wait = kFirstWaitSeconds;
    for (int i = kFreeFailures; i < failures && wait < kMaxWaitSeconds; ++i)
        wait *= 2;
    return int(std::min<qint64>(wait, kMaxWaitSeconds));
}

LoginAttempts::Streak LoginAttempts::streak(const QString& code)
{
    Streak s;
    for (const db::Row& r : m_con.query(
             QStringLiteral(
                 "SELECT FIRST %1 FIELD05, FIELD07 FROM TABLE_EX2 WHERE FIELD06=? AND FIELD05 IN (?, ?) "
                 "ORDER BY FIELD01 DESC")
                 .arg(kRowsRead),
             {code.trimmed(), kSucceeded, kFailed})) {
        if (r.text("FIELD05") == kSucceeded)
            break;
        if (s.count++ == 0)
            s.lastMs = r.text("FIELD07").toLongLong();
    }
    return s;
}

int LoginAttempts::failures(const QString& code)
{
    return streak(code).count;
}

int LoginAttempts::secondsToWait(const QString& code)
{
    const Streak s = streak(code);
    const qint64 waitMs = qint64(waitAfter(s.count)) * 1000;
    if (waitMs == 0)
        return 0;
    const qint64 left = s.lastMs + waitMs - nowMs();
    // A last failure later than now means the clock went back: its time says nothing, and the attempt
    // may go ahead (a failure then leaves a row with the present time, and the waits resume from it).
    if (left <= 0 || left > waitMs)
        return 0;
    return int((left + 999) / 1000);
}

void LoginAttempts::checkMayTry(const QString& code, const QString& name)
{
    const int seconds = secondsToWait(code);
    if (seconds <= 0)
        return;
    record(kRefused, code, name, QStringLiteral("登录被拒绝：密码错误次数过多，需等待 %1 秒").arg(seconds));
    throw Error(QStringLiteral("密码错误次数过多，请等待 %1 秒后再试。").arg(seconds), Error::Kind::Invalid);
}

void LoginAttempts::recordSuccess(const QString& code, const QString& name, const QString& text)
{
    record(kSucceeded, code, name, text);
}

void LoginAttempts::recordFailure(const QString& code, const QString& name, const QString& text)
{
    record(kFailed, code, name, text);
}

void LoginAttempts::recordUnknown(const QString& typed, const QString& text)
{
    record(kUnknown, QString(), typed.trimmed().left(200), text);
}

void LoginAttempts::record(const QString& kind, const QString& code, const QString& name, const QString& text)
{
    const qint64 at = nowMs();
    const QDateTime local = m_clock ? m_clock().toLocalTime() : QDateTime::currentDateTime();
    // Without its row the attempt would not count: an error here is the caller's.
    m_con.exec(QStringLiteral("INSERT INTO TABLE_EX2 (FIELD02, FIELD03, FIELD04, FIELD05, FIELD06, FIELD07) "
                              "VALUES (?, ?, ?, ?, ?, ?)"),
               {name.trimmed(), TextUtil::dateText(local.date()) + u' ' + TextUtil::timeText(local.time()),
                text, kind, code.trimmed(), QString::number(at)});
}

} // namespace qv

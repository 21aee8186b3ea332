#pragma once

#include "data/Connection.h"

#include <QDateTime>
#include <functional>

namespace qv {

// Attempts to prove an operator's password (login, screen lock, the old password of a password change,
// the hint answer of a recovery), kept in the operation log TABLE_EX2: each attempt leaves a row there,
// so the count lives in the account set, survives a restart and is the same for every workstation.
//
// Rows of an attempt: FIELD02 operator name, FIELD03 time as the log shows it, FIELD04 what happened
// (text), FIELD05 the kind (kSucceeded, kFailed, kRefused, kUnknown), FIELD06 operator code, FIELD07 the
// time in milliseconds by the database server's clock (since 1970-01-01 in the server's time), so that
// workstations whose clocks differ count the same waits.
//
// Rule: the failures of an operator since their last success count. From the kFreeFailures-th on, the
// next attempt waits kFirstWaitSeconds after the last failure, twice as long after each further failure,
// at most kMaxWaitSeconds. An attempt during the wait is refused before the password is looked at.
class LoginAttempts
{
public:
    using Clock = std::function<QDateTime()>; // empty: the database server's clock

    static constexpr int kFreeFailures = 3;
    static constexpr int kFirstWaitSeconds = 2;
    static constexpr int kMaxWaitSeconds = 300;

    static const QString kSucceeded;
    static const QString kFailed;
    static const QString kRefused;
    static const QString kUnknown;

    LoginAttempts(db::Connection& con, Clock clock);

    // Seconds to wait after the last of `failures` consecutive failures.
    static int waitAfter(int failures);

    // Consecutive failures of `code` since their last success (counted up to a bound past the cap).
    int failures(const QString& code);
    // Seconds `code` still has to wait before the next attempt; 0 when they may try now.
    int secondsToWait(const QString& code);

    // Throws (kind Invalid) with the seconds left when `code` has to wait; the refusal is logged.
    void checkMayTry(const QString& code, const QString& name);

    void recordSuccess(const QString& code, const QString& name, const QString& text);
    void recordFailure(const QString& code, const QString& name, const QString& text);
    // A name or code that belongs to no operator in use: logged, counted for no one.
    void recordUnknown(const QString& typed, const QString& text);

private:
    struct Streak
    {
        int count = 0;     // failures since the last success
        qint64 lastMs = 0; // time of the last of them
    };
    Streak streak(const QString& code);
    void record(const QString& kind, const QString& code, const QString& name, const QString& text);
    qint64 nowMs(); // the clock, or the database's: milliseconds on a count the rows share

    db::Connection& m_con;
    Clock m_clock;
};

} // namespace qv

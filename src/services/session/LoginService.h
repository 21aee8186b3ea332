#pragma once

#include "data/Connection.h"
#include "services/session/LoginAttempts.h"

#include <QStringList>

namespace qv {

// Operators' login and their passwords and hint questions (ZLUSERINFO). Passwords and hint answers are
// trimmed and compared exactly (case matters); they are stored as salted hashes.
//
// An operator is always found by their code. A name is only turned into a code where a person picks or
// types one (the login list, password recovery); a name that several operators share gives no code.
// Every check of a password or a hint answer goes through LoginAttempts: it is logged, and after a few
// failures the operator waits before the next try.
class LoginService
{
public:
    using Clock = LoginAttempts::Clock;

    explicit LoginService(db::Connection& con, Clock clock = {});

    static const QStringList& hintQuestions(); // the ten questions offered in the lists

    struct Operator
    {
        QString code;
        QString name;
    };
    // The operators in use, in the order the database returns them.
    QList<Operator> activeOperators();
    QStringList activeUserNames();

    // The code of the operator in use named `name` (trimmed, exact); empty when there is none. Throws
    // (kind Invalid) when several operators in use share the name.
    QString codeForName(const QString& name);

    struct Login
    {
        bool ok = false;
        QString userCode;
        QString userName;
    };
    // Checks code and password of an operator in use. A clear-text password that matches is replaced by
    // its hash. Throws (kind Invalid) while the operator has to wait after failed attempts.
    Login login(const QString& code, const QString& password);
    // The same for a name picked or typed by a person (codeForName).
    Login loginByName(const QString& name, const QString& password);

    // The screen lock: the password of the logged-in operator, checked as the login checks it.
    bool unlock(const QString& code, const QString& password);

    // Changes the password of operator `code` after checking the old one; throws (kind Invalid) with the
    // message of the dialog when the old password is wrong or the new entries differ.
    void changePassword(const QString& code, const QString& oldPassword, const QString& newPassword,
                        const QString& repeated);

    QString hintQuestion(const QString& code); // trimmed, empty when there is none
    // The question of the operator named `name`, for password recovery; empty when the name belongs to
    // no operator or to several.
    QString recoveryQuestion(const QString& name);

    // Password recovery by name: true when the name, question and answer belong together. Throws (kind
    // Invalid) when several operators share the name or while the operator has to wait.
    bool verifyHint(const QString& name, const QString& question, const QString& answer);
    // Sets a new password after a successful hint check; throws (kind Invalid) when the check fails.
    void resetPassword(const QString& name, const QString& question, const QString& answer,
                       const QString& newPassword);

    // Changes the hint of operator `code`; false when password, old question or old answer are wrong.
    bool changeHint(const QString& code, const QString& password, const QString& oldQuestion,
                    const QString& oldAnswer, const QString& newQuestion, const QString& newAnswer);

private:
    struct Found
    {
        QString code;
        QString name;
        QString stored; // USERPASSWORD
    };
    std::optional<Found> inUse(const QString& code);
    // The code of the operator named `name`, in use or not, for recovery; throws when several share it.
    QString anyCodeForName(const QString& name);
    // Checks `password` of `who` and logs the attempt; replaces a clear-text password by its hash.
    bool prove(const Found& who, const QString& password, const QString& succeeded, const QString& failed);
    bool answerMatches(const QString& code, const QString& question, const QString& answer);

    db::Connection& m_con;
    LoginAttempts m_attempts;
};

} // namespace qv

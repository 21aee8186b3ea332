#pragma once

#include "data/Connection.h"

#include <QStringList>

namespace qv {

// Operators' login and their passwords and hint questions (ZLUSERINFO). Passwords and hint answers are
// trimmed and compared exactly (case matters); they are stored as salted hashes.
class LoginService
{
public:
    explicit LoginService(db::Connection& con) : m_con(con) {}

    static const QStringList& hintQuestions(); // the ten questions offered in the lists

    // Names of the operators in use, in the order the database returns them.
    QStringList activeUserNames();

    struct Login
    {
        bool ok = false;
        QString userCode;
        QString userName;
    };
    // Checks name and password of an operator in use. A clear-text password that matches is replaced by
    // its hash.
    Login login(const QString& name, const QString& password);

    QString hintQuestion(const QString& name); // trimmed, empty when there is none

    // Password recovery: true when the name, question and answer belong together.
    bool verifyHint(const QString& name, const QString& question, const QString& answer);
    // Sets a new password after a successful hint check; throws (kind Invalid) when the check fails.
    void resetPassword(const QString& name, const QString& question, const QString& answer,
                       const QString& newPassword);

    // Changes the hint of an operator; false when password, old question or old answer are wrong.
    bool changeHint(const QString& name, const QString& password, const QString& oldQuestion,
                    const QString& oldAnswer, const QString& newQuestion, const QString& newAnswer);

    void changePassword(const QString& name, const QString& newPassword);

    // The screen lock compares without regard to case and without trimming.
    static bool unlockMatches(const QString& typed, const QString& currentPassword);

private:
    db::Connection& m_con;
};

} // namespace qv

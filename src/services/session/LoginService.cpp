/*
 * Looks up operators in ZlUserInfo by code or by name, checks their passwords and hint answers
 * with PasswordHash, and logs each check through the LoginAttempts member. The login path is
 * inUse, which finds a row with UseState=1, and then prove. prove asks checkMayTry first, so a
 * refusal throws before the password is read. It then verifies the password, records a failure or
 * a success, and replaces a matching clear-text password by its hash. Name-based entry points
 * first turn the name into a code and throw when several rows share it. The recovery paths use
 * anyCodeForName, which does not filter on UseState.
 */
#include "services/session/LoginService.h"

#include "core/Error.h"
#include "services/session/PasswordHash.h"

namespace qv {

namespace {

// Both name lookups throw this error when more than one row matches, rather than picking one of
// the rows.
Error sharedNameError(const QString& name)
{
    return Error(QStringLiteral("有多个操作员都叫“%1”，无法确定是哪一位。请系统管理员先为其中的操作员改名。")
                     .arg(name),
                 Error::Kind::Invalid);
}

} // namespace

// The attempts log writes through the same connection these checks read, and it gets the clock; an
// empty clock makes it read the database's time.
LoginService::LoginService(db::Connection& con, Clock clock) : m_con(con), m_attempts(con, std::move(clock))
{
}

const QStringList& LoginService::hintQuestions()
{
    // A function-local static, built once on the first call; the order here is the order the lists
    // show.
    static const QStringList q = {"我最爱的人是谁",     "我爸爸的名字是什么", "我妈妈的名字是什么", "我的家乡在那里",
                                  "我的生日是多少",     "我小学的名字是什么", "我大学的名字是什么", "我配偶的名字是什么",
                                  "我的小学老师是谁", "我的中学老师是谁"};
    return q;
}

QList<LoginService::Operator> LoginService::activeOperators()
{
    QList<Operator> out;
    // Codes and names are trimmed so they compare equal to the trimmed input that the lookups
    // below bind.
    for (const db::Row& r : m_con.query("SELECT UserCode, UserName FROM ZlUserInfo where UseState=1"))
        out.append({r.text("USERCODE").trimmed(), r.text("USERNAME").trimmed()});
    return out;
}

QStringList LoginService::activeUserNames()
{
    QStringList names;
    for (const Operator& o : activeOperators())
        names << o.name;
    return names;
}

QString LoginService::codeForName(const QString& name)
{
    const db::Rows rows =
        m_con.query("SELECT USERCODE FROM ZlUserInfo WHERE UserName=? AND UseState=1", {name.trimmed()});
    // No row gives an empty code, which callers treat as an unknown operator; two or more rows
    // throw.
    if (rows.size() > 1)
        throw sharedNameError(name.trimmed());
    return rows.isEmpty() ? QString() : rows.first().text("USERCODE").trimmed();
}

QString LoginService::anyCodeForName(const QString& name)
{
    // Unlike codeForName there is no UseState filter, so a disabled operator can still be found
    // for recovery.
    const db::Rows rows = m_con.query("SELECT USERCODE FROM ZlUserInfo WHERE UserName=?", {name.trimmed()});
    if (rows.size() > 1)
        throw sharedNameError(name.trimmed());
    return rows.isEmpty() ? QString() : rows.first().text("USERCODE").trimmed();
}

std::optional<LoginService::Found> LoginService::inUse(const QString& code)
{
    // A blank code returns nothing without a query; login then logs it as unknown.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    const auto row = m_con.queryOne(
        "SELECT USERCODE, USERNAME, USERPASSWORD FROM ZlUserInfo WHERE UserCode=? AND UseState=1",
        {code.trimmed()});
    if (!row)
        return std::nullopt;
    // The stored password is kept untrimmed, because verify compares legacy clear text exactly
    // against it.
    return Found{row->text("USERCODE").trimmed(), row->text("USERNAME").trimmed(), row->text("USERPASSWORD")};
}

bool LoginService::prove(const Found& who, const QString& password, const QString& succeeded,
                         const QString& failed)
{
    // Refusals are logged as kRefused, and the streak counts only kSucceeded and kFailed rows, so
    // trying during a wait does not lengthen it.
    m_attempts.checkMayTry(who.code, who.name);
    const QString pw = password.trimmed();
    if (!PasswordHash::verify(who.stored, pw)) {
        m_attempts.recordFailure(who.code, who.name, failed);
        return false;
    }
    if (!PasswordHash::isHash(who.stored)) {
        try {
            // The update matches the old clear text as well, so if another workstation has already
            // written its hash, no row changes and that hash stays.
            m_con.exec("UPDATE ZlUserInfo SET UserPassWord=? WHERE UserCode=? AND UserPassWord=?",
                       {PasswordHash::hash(pw), who.code, who.stored});
        } catch (const Error& e) {
            // Another workstation logging in as the same operator at the same moment is replacing the
            // same clear-text password: the password was checked, and the row ends hashed either way.
            if (e.kind() != Error::Kind::LockConflict)
                throw;
        }
    }
    // A success row ends the failure streak, so the next failure starts again from no wait.
    m_attempts.recordSuccess(who.code, who.name, succeeded);
    return true;
}

LoginService::Login LoginService::login(const QString& code, const QString& password)
{
    const auto who = inUse(code);
    if (!who) {
        // Logged with an empty operator code, so the row counts toward no one's streak; the caller
        // gets ok false.
        m_attempts.recordUnknown(code, QStringLiteral("登录失败：没有这个操作员或已停用"));
        return {};
    }
    // A wrong password returns an empty Login, while a running wait throws out of prove.
    if (!prove(*who, password, QStringLiteral("登录系统"), QStringLiteral("登录失败：密码错误")))
        return {};
    return {true, who->code, who->name};
}

LoginService::Login LoginService::loginByName(const QString& name, const QString& password)
{
    const QString code = codeForName(name);
    if (code.isEmpty()) {
        m_attempts.recordUnknown(name, QStringLiteral("登录失败：没有这个操作员或已停用"));
        return {};
    }
    // login looks the operator up again by code; a shared name has already thrown inside
    // codeForName.
    return login(code, password);
}

bool LoginService::unlock(const QString& code, const QString& password)
{
    const auto who = inUse(code);
    // An unknown code returns false without writing a log row.
    return who && prove(*who, password, QStringLiteral("解除系统锁定"), QStringLiteral("解锁失败：密码错误"));
}

void LoginService::changePassword(const QString& code, const QString& oldPassword, const QString& newPassword,
                                  const QString& repeated)
{
    const auto who = inUse(code);
    // An unknown code and a wrong old password give the same message. The old password is proven,
    // and its success logged, before the new entries are compared.
    if (!who || !prove(*who, oldPassword, QStringLiteral("修改登录密码：旧密码正确"),
                       QStringLiteral("修改登录密码失败：旧密码错误")))
        throw Error(QStringLiteral("旧密码不正确。"), Error::Kind::Invalid);
    if (newPassword.trimmed() != repeated.trimmed())
        throw Error(QStringLiteral("两次输入的新密码不一致，请重新输入。"), Error::Kind::Invalid);
    // exec returns the number of rows changed; anything but 1 means the code matched no row.
    if (m_con.exec("UPDATE ZlUserInfo SET UserPassWord=? WHERE UserCode=?",
                   {PasswordHash::hash(newPassword.trimmed()), who->code}) != 1)
        throw Error(QStringLiteral("操作员不存在：%1").arg(who->code), Error::Kind::NotFound);
}

QString LoginService::hintQuestion(const QString& code)
{
    const auto row = m_con.queryOne("SELECT UserWenTi FROM ZlUserInfo WHERE UserCode=?", {code.trimmed()});
    return row ? row->text("USERWENTI").trimmed() : QString();
}

QString LoginService::recoveryQuestion(const QString& name)
{
    const db::Rows rows = m_con.query("SELECT UserWenTi FROM ZlUserInfo WHERE UserName=?", {name.trimmed()});
    // A name shared by several operators yields no question here, instead of the throw the name
    // lookups give.
    return rows.size() == 1 ? rows.first().text("USERWENTI").trimmed() : QString();
}

bool LoginService::answerMatches(const QString& code, const QString& question, const QString& answer)
{
    // The row must match the question too, so a wrong question counts as a failure just like a
    // wrong answer.
    const auto row =
        m_con.queryOne("SELECT USERNAME, USERDAAN FROM ZlUserInfo WHERE UserCode=? AND UserWenTi=?",
                       {code, question.trimmed()});
    const QString name = row ? row->text("USERNAME").trimmed() : QString();
    if (row && PasswordHash::verify(row->text("USERDAAN"), answer.trimmed()))
        return true;
    // This failure joins the same streak as wrong passwords, so recovery attempts and logins share
    // one wait.
    m_attempts.recordFailure(code, name, QStringLiteral("找回密码失败：提示问题或答案错误"));
    return false;
}

bool LoginService::verifyHint(const QString& name, const QString& question, const QString& answer)
{
    const QString code = anyCodeForName(name);
    // An unknown name returns false with nothing logged.
    if (code.isEmpty())
        return false;
    m_attempts.checkMayTry(code, name);
    return answerMatches(code, question, answer);
}

void LoginService::resetPassword(const QString& name, const QString& question, const QString& answer,
                                 const QString& newPassword)
{
    const QString code = anyCodeForName(name);
    // The wait is checked only for a known code; an unknown name falls through to the error below.
    if (!code.isEmpty())
        m_attempts.checkMayTry(code, name);
    if (code.isEmpty() || !answerMatches(code, question, answer))
        throw Error(QStringLiteral("密码找回失败，请正确填入您的信息。"), Error::Kind::Invalid);
    m_con.exec("UPDATE ZlUserInfo SET UserPassWord=? WHERE UserCode=?",
               {PasswordHash::hash(newPassword.trimmed()), code});
    // Recording a success here ends the failure streak that the hint attempts built up.
    m_attempts.recordSuccess(code, name, QStringLiteral("通过密码提示问题重设密码"));
}

bool LoginService::changeHint(const QString& code, const QString& password, const QString& oldQuestion,
                              const QString& oldAnswer, const QString& newQuestion, const QString& newAnswer)
{
    const auto row =
        m_con.queryOne("SELECT USERPASSWORD, USERDAAN FROM ZlUserInfo WHERE UserCode=? AND UserWenTi=?",
                       {code.trimmed(), oldQuestion.trimmed()});
    // All three must match, and a wrong old question finds no row; false leaves the row as it was.
    if (!row || !PasswordHash::verify(row->text("USERPASSWORD"), password.trimmed()) ||
        !PasswordHash::verify(row->text("USERDAAN"), oldAnswer.trimmed()))
        return false;
    m_con.exec("UPDATE ZlUserInfo SET UserWenTi=?, UserDaan=? WHERE UserCode=?",
               {newQuestion.trimmed(), PasswordHash::hash(newAnswer.trimmed()), code.trimmed()});
    return true;
}

} // namespace qv

#include "services/session/LoginService.h"

#include "core/Error.h"
#include "services/session/PasswordHash.h"

namespace qv {

const QStringList& LoginService::hintQuestions()
{
    static const QStringList q = {"我最爱的人是谁",     "我爸爸的名字是什么", "我妈妈的名字是什么", "我的家乡在那里",
                                  "我的生日是多少",     "我小学的名字是什么", "我大学的名字是什么", "我配偶的名字是什么",
                                  "我的小学老师是谁", "我的中学老师是谁"};
    return q;
}

QStringList LoginService::activeUserNames()
{
    QStringList names;
    for (const db::Row& r : m_con.query("SELECT UserName FROM ZlUserInfo where UseState=1"))
        names << r.text("USERNAME");
    return names;
}

LoginService::Login LoginService::login(const QString& name, const QString& password)
{
    const QString n = name.trimmed();
    const QString pw = password.trimmed();
    const db::Rows rows = m_con.query(
        "SELECT USERCODE, USERPASSWORD FROM ZlUserInfo WHERE UserName=? and UseState=1", {n});
    for (const db::Row& r : rows) {
        const QString stored = r.text("USERPASSWORD");
        if (!PasswordHash::verify(stored, pw))
            continue;
        const QString code = r.text("USERCODE").trimmed();
        if (!PasswordHash::isHash(stored)) {
            try {
                m_con.exec("UPDATE ZlUserInfo SET UserPassWord=? WHERE UserCode=? AND UserPassWord=?",
                           {PasswordHash::hash(pw), r.text("USERCODE"), stored});
            } catch (const Error& e) {
                // Another workstation logging in as the same operator at the same moment is replacing the
                // same clear-text password: the password was checked, and the row ends hashed either way.
                if (e.kind() != Error::Kind::LockConflict)
                    throw;
            }
        }
        return {true, code, n};
    }
    return {};
}

QString LoginService::hintQuestion(const QString& name)
{
    const auto row = m_con.queryOne("SELECT UserWenTi FROM ZlUserInfo WHERE UserName=?", {name.trimmed()});
    return row ? row->text("USERWENTI").trimmed() : QString();
}

bool LoginService::verifyHint(const QString& name, const QString& question, const QString& answer)
{
    const db::Rows rows = m_con.query("SELECT USERDAAN FROM ZlUserInfo WHERE userName=? AND UserWenTi=?",
                                      {name.trimmed(), question.trimmed()});
    for (const db::Row& r : rows)
        if (PasswordHash::verify(r.text("USERDAAN"), answer.trimmed()))
            return true;
    return false;
}

void LoginService::resetPassword(const QString& name, const QString& question, const QString& answer,
                                 const QString& newPassword)
{
    if (!verifyHint(name, question, answer))
        throw Error(QStringLiteral("密码找回失败，请正确填入您的信息。"), Error::Kind::Invalid);
    m_con.exec("UPDATE ZlUserInfo SET UserPassWord=? WHERE UserName=? AND UserWenTi=?",
               {PasswordHash::hash(newPassword.trimmed()), name.trimmed(), question.trimmed()});
}

bool LoginService::changeHint(const QString& name, const QString& password, const QString& oldQuestion,
                              const QString& oldAnswer, const QString& newQuestion, const QString& newAnswer)
{
    const db::Rows rows =
        m_con.query("SELECT USERCODE, USERPASSWORD, USERDAAN FROM ZlUserInfo WHERE USERNAME=? AND UserWenTi=?",
                    {name.trimmed(), oldQuestion.trimmed()});
    for (const db::Row& r : rows) {
        if (!PasswordHash::verify(r.text("USERPASSWORD"), password.trimmed()) ||
            !PasswordHash::verify(r.text("USERDAAN"), oldAnswer.trimmed()))
            continue;
        m_con.exec("UPDATE ZlUserInfo SET UserWenTi=?, UserDaan=? WHERE UserCode=?",
                   {newQuestion.trimmed(), PasswordHash::hash(newAnswer.trimmed()), r.text("USERCODE")});
        return true;
    }
    return false;
}

void LoginService::changePassword(const QString& name, const QString& newPassword)
{
    m_con.exec("UPDATE ZlUserInfo SET UserPassWord=? WHERE UserName=?",
               {PasswordHash::hash(newPassword.trimmed()), name.trimmed()});
}

bool LoginService::unlockMatches(const QString& typed, const QString& currentPassword)
{
    return typed.toLower() == currentPassword.toLower();
}

} // namespace qv

/*
 * Keeps the operator table ZLUSERINFO and the rights table ZlUserModule, checking every change
 * against the operator the store was built for. Each public change first runs its input and
 * permission checks, which throw Error of kind Invalid with the message the list shows, and only
 * then opens one transaction for its writes, so a refused request writes nothing. Adding an
 * operator copies each ZlFunModule catalogue entry into a rights row with CanPop 0, and removing
 * one deletes those rows with it. Rights saved by anyone but admin are compared against the rights
 * held, through rank().
 */
#include "services/admin/OperatorStore.h"

#include "core/Error.h"
#include "data/Transaction.h"
#include "services/session/PasswordHash.h"

#include <QHash>

namespace qv {

namespace {

// Every refusal of a rule in this file is built here, so all of them carry kind Invalid.
Error invalid(const QString& message)
{
    return Error(message, Error::Kind::Invalid);
}

// How much a right grants: not allowed, partly allowed, allowed.
int rank(int canPop)
{
    // Maps stored values onto their strength: 1 (allowed) gives 2, 2 (partly) gives 1, 0 and any
    // other value give 0. So moving a right from 2 to 1 compares 2 > 1 and counts as a grant.
    return canPop == 1 ? 2 : canPop == 2 ? 1 : 0;
}

} // namespace

// The acting code is trimmed once here; checkMayChange compares it with a trimmed code, so stray
// spaces on either side never make the own row look foreign.
OperatorStore::OperatorStore(db::Connection& con, const QString& actingCode)
    : m_con(con), m_acting(actingCode.trimmed())
{
}

bool OperatorStore::isAdminCode(const QString& code)
{
    // Example: " Admin " trims to "Admin", lowers to "admin" and counts as the administrator.
    return code.trimmed().toLower() == QLatin1String("admin");
}

bool OperatorStore::sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

void OperatorStore::checkNameFree(db::Transaction& t, const QString& name, const QString& exceptCode)
{
    // Reads every operator and compares names here rather than in SQL, so the trim and case rules
    // of sameName() apply. It runs in the caller's transaction, so the check sees the same data as
    // the insert or update that follows. The own row is skipped through exceptCode, which lets an
    // operator keep their name in a different case.
    for (const db::Row& r : t.query(QStringLiteral("SELECT USERCODE, USERNAME FROM ZLUSERINFO")))
        if (r.text("USERCODE").trimmed() != exceptCode.trimmed() && sameName(r.text("USERNAME"), name))
            throw invalid(QStringLiteral("操作员名称“%1”已被操作员 %2 使用，请换一个名称（不区分大小写）。")
                              .arg(name.trimmed(), r.text("USERCODE").trimmed()));
}

bool OperatorStore::actingIsAdmin() const
{
    return isAdminCode(m_acting);
}

bool OperatorStore::passwordCharactersValid(const QString& password)
{
    // Each UTF-16 unit must be in the fixed ASCII set, so any non-ASCII character, space or other
    // symbol fails; an empty password has no characters and passes.
    for (const QChar c : password) {
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') ||
                        u == '!' || u == '.' || u == '_' || u == '~';
        if (!ok)
            return false;
    }
    return true;
}

void OperatorStore::checkMayChange(const QString& code, const QString& message) const
{
    // Admin may change any row; anyone else only the row whose trimmed code equals their own.
    if (!actingIsAdmin() && code.trimmed() != m_acting)
        throw invalid(message);
}

void OperatorStore::checkMaySelectAll(const QString& selectedCode) const
{
    checkMayChange(selectedCode,
                   QStringLiteral("您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。"));
    // Admin passes checkMayChange, but the admin row itself is still refused, since it already
    // holds every right.
    if (isAdminCode(selectedCode))
        throw invalid(QStringLiteral("当前选中的为系统管理员，具有最高权限，不需再执行此操作。"));
}

void OperatorStore::checkMayClearAll(const QString& selectedCode) const
{
    // The administrator's own rights cannot be narrowed: checked on the selected row, like "全选".
    checkMayChange(selectedCode,
                   QStringLiteral("您不是管理员，不能更改其它操作员信息，请联系管理员来操作。"));
    // Same order as checkMaySelectAll: the permission to touch the row first, then the admin row,
    // refused for everyone.
    if (isAdminCode(selectedCode))
        throw invalid(QStringLiteral("系统管理员为内置账号，不能修改权限。"));
}

QList<OperatorInfo> OperatorStore::list()
{
    QList<OperatorInfo> out;
    // USESTATE 1 counts as in use, any other value as stopped; the password and answer columns are
    // not carried into the result.
    for (const db::Row& r : m_con.query(QStringLiteral("SELECT * FROM ZLUSERINFO")))
        out.append({r.text("USERCODE").trimmed(), r.text("USERNAME").trimmed(), r.integer("USESTATE") == 1,
                    r.text("USERNOTE").trimmed(), r.text("USERWENTI").trimmed()});
    return out;
}

std::optional<OperatorInfo> OperatorStore::find(const QString& code)
{
    // Scans the whole list for the trimmed code, so an absent code yields nullopt rather than an
    // error.
    for (const OperatorInfo& o : list())
        if (o.code == code.trimmed())
            return o;
    return std::nullopt;
}

void OperatorStore::add(const OperatorEntry& e)
{
    // The checks run in this order and the first failure is thrown, so a non-admin gets the
    // permission message before any about the input.
    if (!actingIsAdmin())
        throw invalid(QStringLiteral("您不是系统管理员，不能修改其它操作员信息。"));
    const QString code = e.code.trimmed();
    if (code.isEmpty())
        throw invalid(QStringLiteral("操作员编码不能为空。"));
    if (e.name.trimmed().isEmpty())
        throw invalid(QStringLiteral("请选择操作员。"));
    if (e.question.trimmed().isEmpty())
        throw invalid(QStringLiteral("请输入密码提示问题，用于找回密码。"));
    if (e.answer.trimmed().isEmpty())
        throw invalid(QStringLiteral("请输入密码提示问题的回答，用于找回密码。"));
    if (e.password.trimmed() != e.passwordAgain.trimmed())
        throw invalid(QStringLiteral("两次输入的用户密码不一致，请重新输入。"));
    if (!passwordCharactersValid(e.password.trimmed()))
        throw invalid(QStringLiteral("非法的密码字符。"));
    if (e.state.trimmed().isEmpty())
        throw invalid(QStringLiteral("请选择该用户的状态。"));
    if (e.state == QStringLiteral("停用") && isAdminCode(code))
        throw invalid(QStringLiteral("系统内置帐号，不能停用。"));
    // The code is checked on the connection before the transaction; the name check, which needs
    // the case-insensitive comparison, runs inside it.
    if (m_con.queryOne(QStringLiteral("SELECT USERCODE FROM ZLUSERINFO WHERE USERCODE=?"), {code}))
        throw invalid(QStringLiteral("该操作员的编号已经存在，请选择其它职员作为操作员。"));
    // Besides the admin code, the built-in display name "管理员" is reserved too.
    if (isAdminCode(code) || e.name.trimmed() == QStringLiteral("管理员"))
        throw invalid(QStringLiteral("该名称为内置管理员账号，不能添加，请重新选择。"));

    // The operator row and all its rights rows are written in one transaction, so a failure leaves
    // neither.
    m_con.transact([&](db::Transaction& t) {
        checkNameFree(t, e.name, code);
        // Password and hint answer are stored as hashes, the question as trimmed plain text;
        // USESTATE is 1 only for exactly "使用", 0 for any other text.
        t.exec(
            QStringLiteral("INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, USERWENTI, "
                           "USERDAAN, USERNOTE) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {code, e.name.trimmed(), PasswordHash::hash(e.password.trimmed()),
             e.state == QStringLiteral("使用") ? 1 : 0, e.question.trimmed(),
             PasswordHash::hash(e.answer.trimmed()), e.note.trimmed()});
        // One rights row per catalogue entry, each at CanPop 0 (not allowed), so a new operator
        // can do nothing until rights are granted.
        QList<db::Params> rows;
        for (const db::Row& r : t.query(QStringLiteral("SELECT * FROM ZlFunModule")))
            rows.append({code, r.integer("MAINKEY"), r.integer("UPKEY"), r.text("MODULEENNAME").trimmed(),
                         r.text("MODULECHNAME").trimmed(), r.integer("IFFORM"), 0});
        // An empty catalogue skips the batch and leaves the operator without rights rows.
        if (!rows.isEmpty())
            t.execBatch(QStringLiteral("INSERT INTO ZlUserModule(UserCode, MainKey, UpKey, ModuleEnName, "
                                       "ModuleChName, IfForm, CanPop)VALUES(?, ?, ?, ?, ?, ?, ?)"),
                        rows);
    });
}

void OperatorStore::edit(const OperatorEntry& e)
{
    const QString code = e.code.trimmed();
    if (code.isEmpty())
        throw invalid(QStringLiteral("操作员编码不能为空。"));
    // Unlike add, a non-admin passes here for their own code; a change of name is checked
    // separately inside the transaction.
    checkMayChange(code, QStringLiteral("您不是系统管理员，不能修改其它操作员信息。"));
    if (e.name.trimmed().isEmpty())
        throw invalid(QStringLiteral("请选择操作员。"));
    if (e.password.trimmed() != e.passwordAgain.trimmed())
        throw invalid(QStringLiteral("两次输入的用户密码不一致，请重新输入。"));
    if (!passwordCharactersValid(e.password.trimmed()))
        throw invalid(QStringLiteral("非法的密码字符。"));
    if (e.state.trimmed().isEmpty())
        throw invalid(QStringLiteral("请选择该用户的状态。"));
    if (e.state == QStringLiteral("停用") && isAdminCode(code))
        throw invalid(QStringLiteral("系统内置帐号，不能停用。"));
    m_con.transact([&](db::Transaction& t) {
        // The stored row is read in the same transaction, so the values kept below are those of
        // the row the update overwrites.
        const auto row = t.queryOne(
            QStringLiteral(
                "SELECT USERNAME, USERPASSWORD, USERWENTI, USERDAAN FROM ZLUSERINFO WHERE USERCODE=?"),
            {code});
        if (!row)
            throw Error(QStringLiteral("操作员不存在：%1").arg(code), Error::Kind::NotFound);
        // Only a changed trimmed name needs admin and a free name; an unchanged name passes for a
        // non-admin.
        if (e.name.trimmed() != row->text("USERNAME").trimmed()) {
            if (!actingIsAdmin())
                throw invalid(QStringLiteral("您不是系统管理员，不能修改操作员名称。"));
            checkNameFree(t, e.name, code);
        }
        // An empty field keeps the stored value: the stored password and answer are already hashes
        // and are written back as they are, not hashed again.
        const QString password = e.password.trimmed().isEmpty() ? row->text("USERPASSWORD")
                                                                : PasswordHash::hash(e.password.trimmed());
        const QString question =
            e.question.trimmed().isEmpty() ? row->text("USERWENTI") : e.question.trimmed();
        const QString answer =
            e.answer.trimmed().isEmpty() ? row->text("USERDAAN") : PasswordHash::hash(e.answer.trimmed());
        t.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERNAME=?, USERPASSWORD=?, USESTATE=?, USERWENTI=?, "
                              "USERDAAN=?, USERNOTE=? WHERE USERCODE=?"),
               {e.name.trimmed(), password, e.state == QStringLiteral("使用") ? 1 : 0, question, answer,
                e.note.trimmed(), code});
    });
}

void OperatorStore::remove(const QString& code)
{
    if (code.trimmed().isEmpty())
        throw invalid(QStringLiteral("请选择一个操作员。"));
    // All checks come before any write; only admin may remove operators, and the admin code itself
    // is refused.
    if (!actingIsAdmin())
        throw invalid(QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"));
    if (isAdminCode(code))
        throw invalid(QStringLiteral("系统内置的管理员帐号不能删除。"));
    m_con.transact([&](db::Transaction& t) {
        // Rights rows go first, then the operator, in one transaction, so the two disappear
        // together or not at all.
        t.exec(QStringLiteral("DELETE FROM ZlUserModule WHERE UserCode=?"), {code.trimmed()});
        t.exec(QStringLiteral("DELETE FROM ZLUSERINFO WHERE USERCODE=?"), {code.trimmed()});
    });
}

QList<RightNode> OperatorStore::rights(const QString& code)
{
    QList<RightNode> out;
    // Sorted by UpKey then MainKey, so the children of each parent come grouped together.
    for (const db::Row& r :
         m_con.query(QStringLiteral("SELECT * FROM ZlUserModule WHERE UserCode=? ORDER BY UpKey, MainKey"),
                     {code.trimmed()}))
        out.append({int(r.integer("MAINKEY")), int(r.integer("UPKEY")), r.text("MODULEENNAME").trimmed(),
                    r.text("MODULECHNAME").trimmed(), int(r.integer("IFFORM")), int(r.integer("CANPOP"))});
    return out;
}

void OperatorStore::saveRights(const QString& code, const QList<std::pair<int, int>>& states)
{
    // The admin row is refused before the permission check, so even admin cannot save rights for
    // it.
    if (isAdminCode(code))
        throw invalid(QStringLiteral("当前选中的为系统管理员，不能更改权限。"));
    checkMayChange(code, QStringLiteral("您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。"));
    // Values outside 0..2 are refused before the transaction opens, so one bad entry writes
    // nothing.
    for (const auto& [key, canPop] : states)
        if (canPop < 0 || canPop > 2)
            throw invalid(QStringLiteral("权限的值只能是 0、1 或 2。"));
    m_con.transact([&](db::Transaction& t) {
        // For a non-admin the held values are read in the same transaction and no requested value
        // may rank above them; a key without a row counts as held 0. Example: held 2 (partly),
        // requested 1 (allowed): rank 2 > 1, refused; requested 0: rank 0, accepted.
        if (!actingIsAdmin()) {
            QHash<int, int> held;
            for (const db::Row& r :
                 t.query(QStringLiteral("SELECT MAINKEY, CANPOP FROM ZlUserModule WHERE UserCode=?"),
                         {code.trimmed()}))
                held.insert(int(r.integer("MAINKEY")), int(r.integer("CANPOP")));
            for (const auto& [key, canPop] : states)
                if (rank(canPop) > rank(held.value(key, 0)))
                    throw invalid(QStringLiteral("您不能给自己增加权限，只有系统管理员可以分配权限。"));
        }
        QList<db::Params> rows;
        // Each pair becomes one UPDATE on MAINKEY and USERCODE; a key without a rights row changes
        // no row.
        for (const auto& [key, canPop] : states)
            rows.append({canPop, key, code.trimmed()});
        if (!rows.isEmpty())
            t.execBatch(QStringLiteral("UPDATE ZLUserModule SET CANPOP=? WHERE MAINKEY=? AND USERCODE=?"),
                        rows);
    });
}

void OperatorStore::setPassword(const QString& code, const QString& password)
{
    // Only admin resets passwords, for any operator including itself; the old password is not
    // asked for.
    if (!actingIsAdmin())
        throw invalid(QStringLiteral("只有系统管理员可以重设操作员的密码。"));
    if (!passwordCharactersValid(password.trimmed()))
        throw invalid(QStringLiteral("非法的密码字符。"));
    // The update must touch exactly one row; 0 means no operator has this code and is reported as
    // NotFound.
    if (m_con.exec(QStringLiteral("UPDATE ZLUSERINFO SET USERPASSWORD=? WHERE USERCODE=?"),
                   {PasswordHash::hash(password.trimmed()), code.trimmed()}) != 1)
        throw Error(QStringLiteral("操作员不存在：%1").arg(code.trimmed()), Error::Kind::NotFound);
}

} // namespace qv

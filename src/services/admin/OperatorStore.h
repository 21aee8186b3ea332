#pragma once

#include "data/Connection.h"

#include <QList>
#include <QString>

namespace qv {

// One operator (ZLUSERINFO) as the operator list shows it; the password never leaves the store.
struct OperatorInfo
{
    QString code;
    QString name;
    bool inUse = true;
    QString note;
    QString question;
};

// What the operator dialog hands over.
struct OperatorEntry
{
    QString code;
    QString name;
    QString password; // typed twice; empty in change mode keeps the stored one
    QString passwordAgain;
    QString question; // empty in change mode keeps the stored one
    QString answer;   // likewise
    QString state;    // "使用" or "停用"
    QString note;
};

// One node of the rights tree: a catalogue entry and the operator's right to it (0 not allowed,
// 1 allowed, 2 partly allowed).
struct RightNode
{
    int mainKey = 0;
    int upKey = 0;
    QString enName;
    QString chName;
    int ifForm = 0;
    int canPop = 0;
};

// Operators and their module rights, acting for the logged-in operator `actingCode`: the rules of the
// operator list are checked here, so that the windows and qvkc agree. The built-in operator "admin"
// has every right, cannot be deleted or stopped, and alone manages other operators.
//
// Names: an operator's name is theirs alone, without regard to case ("Admin" is taken when "admin" is),
// on adding and on changing; the rule is sameName()/checkNameFree() and nothing else repeats it. Only admin
// renames operators: the others may change their own password, state, note and hint, not their name.
//
// Rights rule: an operator other than admin may save the rights of their own row only, and only to
// narrow them: no entry may end up with more than it holds now (0 < 2 < 1). Granting anything is
// admin's. Passwords and hint answers are stored as salted hashes; admin may set a new password for an
// operator, no one can read one.
class OperatorStore
{
public:
    OperatorStore(db::Connection& con, const QString& actingCode);

    bool actingIsAdmin() const;
    static bool isAdminCode(const QString& code); // "admin" without regard to case, trimmed
    // Whether two operator names are the same name: trimmed, without regard to case.
    static bool sameName(const QString& a, const QString& b);

    QList<OperatorInfo> list();
    std::optional<OperatorInfo> find(const QString& code);

    // New operator with a rights row (CanPop 0) per catalogue entry, in one transaction.
    void add(const OperatorEntry& entry);
    // Changes name, password (when typed), hint (when typed), state and note; the code stays.
    void edit(const OperatorEntry& entry);
    // Deletes the operator and their rights rows in one transaction.
    void remove(const QString& code);

    // The operator's rights rows ordered by UpKey.
    QList<RightNode> rights(const QString& code);
    // Stores the rights (MainKey -> CanPop) of `code` in one transaction.
    void saveRights(const QString& code, const QList<std::pair<int, int>>& states);
    // Admin sets a new password for another operator (or their own).
    void setPassword(const QString& code, const QString& password);

    // True when the password holds only digits, ASCII letters and "!", ".", "_", "~".
    static bool passwordCharactersValid(const QString& password);
    // The rights tree ("全选"/"全清") may be changed for `selectedCode`; throws Invalid with the message
    // of the list otherwise.
    void checkMaySelectAll(const QString& selectedCode) const;
    void checkMayClearAll(const QString& selectedCode) const;

private:
    // Throws (kind Invalid) when an operator other than `exceptCode` already has the name.
    static void checkNameFree(db::Transaction& t, const QString& name, const QString& exceptCode);
    void checkMayChange(const QString& code, const QString& message) const;

    db::Connection& m_con;
    QString m_acting;
};

} // namespace qv

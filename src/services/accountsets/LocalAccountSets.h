#pragma once

#include "data/Connection.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qv {

struct AccountSetInfo
{
    qint64 id = 0;
    QString name;
    QDate created;
    QString note;
};

// Account sets of local mode: files "data/<name>.FDB" beside the program, listed in the registry
// "data/MUTILDB.FDB" and created as copies of the template "data/veVaro.FDB".
class LocalAccountSets
{
public:
    static inline const QString kTemplateName = QStringLiteral("veVaro");
    static inline const QString kRegistryFile = QStringLiteral("MUTILDB.FDB");

    LocalAccountSets(const QString& programFolder, const QString& defaultPassword);

    QString dataFolder() const { return m_folder + QStringLiteral("data/"); }
    QString registryPath() const { return dataFolder() + kRegistryFile; }
    QString templatePath() const { return dataFolder() + kTemplateName + QStringLiteral(".FDB"); }
    QString accountSetPath(const QString& name) const { return dataFolder() + name.trimmed() + QStringLiteral(".FDB"); }
    db::ConnectionParams accountSetParams(const QString& name) const;

    // Creates data/, the template and the registry when they are missing. Returns true when it made any.
    bool ensureInstalled();

    QList<AccountSetInfo> list();
    // Creates a new account set from the template and registers it; throws qv::Error with the message
    // the user is to see (kind Invalid for a refused name).
    void create(const QString& name, const QString& note);
    bool exists(const QString& name) const;
    // Deletes the file and its registry row after checking the account set's password. Refusals that
    // the user can mend come as kind Invalid (a warning); the others as errors.
    void remove(const QString& name, const QString& password);
    // Changes the password; the new entries are checked before the old one.
    void changePassword(const QString& name, const QString& oldPassword, const QString& newPassword,
                        const QString& newPasswordAgain);
    const QString& defaultPassword() const { return m_defaultPassword; }
    // On a first start: installs, and when the registry lists no account set, creates one named
    // kDefaultName so that the program can be logged into at once. Returns the name of the first account set.
    QString ensureDefaultAccountSet();
    static inline const QString kDefaultName = QStringLiteral("我的账套");

    // The checks of a new account set's name, in the dialog's order; throws qv::Error (kind Invalid) with
    // the message.
    static void checkNewName(const QString& name);
    // The stored (hashed) password of a registered account set; "当前没有账套信息。" when it is not listed.
    static QString storedPassword(db::Connection& registry, const QString& name);

    // Refuses names that would leave the data folder or are not plain file names; empty when fine.
    static QString nameProblem(const QString& name);

    db::Connection& registry();

private:
    QString m_folder;
    QString m_defaultPassword;
    db::Connection m_registry;
};

} // namespace qv

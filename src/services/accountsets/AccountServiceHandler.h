#pragma once

#include <QString>

namespace qv {

// What the account-set service answers to one command line. It only speaks for the account sets in its
// own data folder and refuses names that would lead out of it.
class AccountServiceHandler
{
public:
    explicit AccountServiceHandler(const QString& dataFolder);
    const QString& dataFolder() const { return m_folder; } // ends with '/'

    // The answer line (without line end) to a command line.
    QString answer(const QString& commandLine) const;
    // True when `name` is a plain account-set name whose file lies in the data folder.
    bool holds(const QString& name) const;

private:
    QString m_folder;
};

} // namespace qv

#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace qv {

// Keeps the program to one running instance per machine: a lock file that the running instance holds.
// Only a lock held by a process that still runs refuses the start; a lock left by a process that died
// is taken over, so a crash never keeps the program from starting. A lock folder that is missing or
// cannot be written is a problem of its own and is reported as such.
class SingleInstance
{
public:
    enum class Outcome {
        Acquired,      // this process holds the lock now
        Running,       // another running process holds it
        FolderUnusable // the lock cannot be made in the lock folder (see problem())
    };

    // The lock lives in the system's temporary folder, or in QUORVANE_LOCK_DIR when that is set.
    explicit SingleInstance(const QString& name = QStringLiteral("qvKCApp"));
    ~SingleInstance();

    Outcome acquire();
    bool tryAcquire() { return acquire() == Outcome::Acquired; }
    void release();
    QString lockPath() const { return m_path; }
    QString folder() const { return m_folder; }
    // The message for FolderUnusable, naming the folder.
    QString problem() const;

private:
    QString m_folder;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace qv

#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace qv {

// Keeps the program to one running instance per machine: a lock file that the running instance holds.
// A lock left by a process that died is taken over, so a crash never keeps the program from starting.
class SingleInstance
{
public:
    // The lock lives in the system's temporary folder, or in QUORVANE_LOCK_DIR when that is set.
    explicit SingleInstance(const QString& name = QStringLiteral("qvKCApp"));
    ~SingleInstance();

    bool tryAcquire(); // false when another running process holds it
    void release();
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace qv

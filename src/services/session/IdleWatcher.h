#pragma once

#include <QObject>
#include <QTimer>

namespace qv {

namespace db {
class Connection;
}

// Puts the account set connection offline after a stretch without keyboard or mouse input; the next
// database use reconnects by itself.
class IdleWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIdleSeconds = 90;

    IdleWatcher(db::Connection& con, QObject* parent = nullptr);
    void install(); // watches all input of the application
    int idleTicks() const { return m_ticks; }
    void tick(); // one second passed (the timer calls it; tests may too)
    void resetIdle() { m_ticks = 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& m_con;
    QTimer m_timer;
    int m_ticks = 0;
};

} // namespace qv

#pragma once

#include <QWidget>

namespace qv {

class Session;

// Base of every form that lives in a tab of the main window. The main window shows it in its page host,
// one instance per form class. When a close request is accepted the form tells the host through
// closed() (which removes its tab) and frees itself; a form that refuses the request (ignores the close
// event) stays. On its first show the controls that the operator's module rights switch off are
// disabled by object name.
class ModulePage : public QWidget
{
    Q_OBJECT

public:
    explicit ModulePage(Session& session, QWidget* parent = nullptr);

    Session& session() const { return m_session; }

    // The main menu item that opens this form; its entry in the rights decides which child controls
    // (buttons, actions) are disabled. Empty: no rights apply.
    virtual QString moduleMenuName() const { return {}; }

    // Disables every child widget and action whose object name the rights switch off for
    // moduleMenuName(). Runs on the first show; callable again after building controls later.
    void applyRights();

Q_SIGNALS:
    // The form accepted a close request; it is hidden and about to be freed.
    void closed(QWidget* form);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Session& m_session;
    bool m_rightsApplied = false;
    bool m_closedSent = false;
};

} // namespace qv

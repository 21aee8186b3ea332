#pragma once

// TfrmSysSet: "系统设置".

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTabWidget;

namespace qv {

class Messenger;
class Session;
class SystemSettingsStore;

// Three pages: the company details, the decimals of prices, quantities and amounts, and the behaviour
// settings. "保存(&S)" saves the page that is showing, updates the program-wide values and closes.
class SystemSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    SystemSettingsDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    QTabWidget* pages() const { return m_pages; }
    QLineEdit* edit(const QString& name) const { return m_edits.value(name); }
    QCheckBox* check(const QString& name) const { return m_checks.value(name); }
    QComboBox* combo(const QString& name) const { return m_combos.value(name); }

public Q_SLOTS:
    void save();

private:
    QWidget* companyPage();
    QWidget* decimalsPage();
    QWidget* systemPage();
    void loadPage(int index);
    void savePage(SystemSettingsStore& store, int page);

    Session& m_session;
    Messenger& m_messenger;
    QTabWidget* m_pages;
    QHash<QString, QLineEdit*> m_edits;
    QHash<QString, QCheckBox*> m_checks;
    QHash<QString, QComboBox*> m_combos;
};

} // namespace qv

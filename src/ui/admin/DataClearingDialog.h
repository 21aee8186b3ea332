#pragma once

// TfrmInitSys: "系统初始化".

#include <QDialog>

class QPushButton;
class QRadioButton;
class QTableWidget;

namespace qv {

class Messenger;
class Session;

// Clearing of tables: a compact view with the two presets, and "高级选项>>" for the table list with
// its statuses. The clearing itself is DataClearing's (bills with their lines, stock in step).
class DataClearingDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int CompactHeight = 198;
    static constexpr int FullHeight = 603;

    DataClearingDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QRadioButton* radio(const QString& name) const;
    bool isTicked(int row) const;
    void setTicked(int row, bool ticked);

public Q_SLOTS:
    void start();
    void toggleAdvanced();

private:
    void tickOnly(const QSet<QString>& names, bool all);

    Session& m_session;
    Messenger& m_messenger;
    QTableWidget* m_table;
    QPushButton* m_advanced;
};

} // namespace qv

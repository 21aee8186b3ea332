#pragma once

// TfrmSQL: "SQL脚本维护工具".

#include <QDialog>

class QPlainTextEdit;
class QRadioButton;
class QTableWidget;

namespace qv {

class Messenger;
class Session;

// The SQL console: a query shows its rows in the grid, an update runs the statement. Whether it may run
// at all is the operator's right to "mmSQL", checked by the SqlConsole service as well.
class SqlConsoleDialog : public QDialog
{
    Q_OBJECT

public:
    SqlConsoleDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QTableWidget* grid() const { return m_grid; }
    QRadioButton* queryMode() const { return m_query; }
    QRadioButton* updateMode() const { return m_update; }
    void loadFile(const QString& path);

public Q_SLOTS:
    void execute();
    void chooseFile();
    void clearText();

private:
    Session& m_session;
    Messenger& m_messenger;
    QRadioButton* m_query;
    QRadioButton* m_update;
    QPlainTextEdit* m_editor;
    QTableWidget* m_grid;
};

} // namespace qv

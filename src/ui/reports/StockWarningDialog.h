#pragma once

#include <QDialog>
#include <functional>

class QPushButton;

namespace qv {

class GridView;
class Messenger;
class Session;

// TfrmShowStockWarning "库存警报簿": the stock records of enabled products that lie below their lower or
// above their upper limit, with an export to a spreadsheet. Its column layout is kept under its name.
class StockWarningDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kNote = QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 ");

    StockWarningDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Reads the records outside their limits; returns how many there are.
    int load();
    GridView* grid() const { return m_grid; }
    QPushButton* exportButton() const { return m_export; }
    // Where the export goes; the dialog asks with a save dialog unless a chooser is set (tests).
    void setFileChooser(std::function<QString()> chooser) { m_chooser = std::move(chooser); }
    void exportList();

    // After start-up: shows the dialog modally when some record lies outside its limits.
    static void showIfAny(Session& session, Messenger& messenger, QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    Session& m_session;
    Messenger& m_messenger;
    GridView* m_grid;
    QPushButton* m_export;
    std::function<QString()> m_chooser;
};

} // namespace qv

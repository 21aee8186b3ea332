#pragma once

#include "core/Decimal.h"

#include <QDialog>
#include <QList>
#include <QPair>

class QLineEdit;
class QTableWidget;

namespace qv {

class Messenger;
class PopupComboBox;
class Session;

// "盘点机数据导入": loads the text file of a handheld stocktaking device (barcode and counted quantity a
// line) into a grid of 1,000 rows, which the stock-count bill then turns into its lines. The separator
// must be chosen first; rows are placed into the first empty rows, the counter "共计行数" adds them up.
class StocktakeImportDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kRows = 1000;
    static inline const QString kChooseSeparator = QStringLiteral("请选择条码与数量之间的分隔符");
    static inline const QString kClearQuestion = QStringLiteral("确定要清除表格中的数据吗？");
    static inline const QString kNothingImported = QStringLiteral("请导入盘点机的TXT文件数据。");

    StocktakeImportDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Runs the dialog modally; true when "生成盘点" confirmed the rows (iFlag).
    bool run();
    // One entry per grid row from the first to the last row with a barcode (entry i is grid row i + 1);
    // rows without a barcode have an empty barcode and quantity 0.
    QList<QPair<QString, Decimal>> rows() const;

    // The dialog's actions, as its buttons run them.
    void importTxt();                         // "导入TXT文件"
    void importFile(const QString& fileName); // reading a chosen file
    void clearGrid();                         // "清空表格"
    void generate();                          // "生成盘点"

    bool iFlag() const { return m_flag; }
    QTableWidget* grid() const { return m_grid; }
    PopupComboBox* separatorBox() const { return m_separator; }
    QLineEdit* counter() const { return m_count; }

protected:
    // The file to import; the program asks with an open dialog. Empty: cancelled.
    virtual QString chooseFile();

private:
    QString cellText(int row, int column) const;

    Session& m_session;
    Messenger& m_messenger;
    QTableWidget* m_grid;
    PopupComboBox* m_separator;
    QLineEdit* m_count;
    bool m_flag = false;
};

} // namespace qv

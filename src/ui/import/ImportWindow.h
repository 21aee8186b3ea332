#pragma once

// TfrmExcelToSp2, TfrmExcelToCustom2, TfrmExcelToEmp2
#include "services/import/BaseDataImport.h"
#include "services/import/WorkbookReader.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace qv {

class Messenger;
class PopupComboBox;
class Session;
class SheetTableModel;

// The import window of products ("从EXCEL中导入商品信息"), trading partners ("往来单位信息导入") or
// employees ("职员信息导入"). Step one loads a worksheet of a workbook into the grid; step two maps the
// worksheet columns to the fields and picks the class and state of every row; "开始导入" hands the table
// and the choices to BaseDataImport, which stores all rows or none. After a load each column drop-down
// proposes the column whose header names its field (BaseDataImport::matchColumns), for the user to confirm;
// the box "编码为空时使用自动编码" lets empty codes take the automatic codes.
//
// Both load buttons read the workbook with the program's own readers (no spreadsheet application is
// driven): "高速模式" keeps each cell's kind (text, number, date); "兼容模式" turns every cell into its text,
// as the compatibility load always did. Each keeps its own error message.
class ImportWindow : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kHighSpeedError = QStringLiteral("载入EXCEL文件错误，可以尝试使用兼容模式载入：");
    static inline const QString kCompatibilityError = QStringLiteral("兼容模式载入EXCEL文件错误：");

    ImportWindow(ImportKind kind, Session& session, Messenger& messenger, QWidget* parent = nullptr);
    ~ImportWindow() override;

    ImportKind kind() const { return m_kind; }
    static QString titleOf(ImportKind kind);
    static QString objectNameOf(ImportKind kind);
    // The template workbook's name under "Excel/" of the program folder.
    static QString templateName(ImportKind kind);
    // Writes the template workbooks into "Excel/" of `programFolder` where they are missing; returns the
    // path of this kind's template.
    static QString ensureTemplate(ImportKind kind, const QString& programFolder);

    int loadMode() const { return m_iType; } // iType: 1 high-speed, 2 compatibility
    QString workbookName() const { return m_strExcel; }
    SheetTableModel* tableModel() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    QComboBox* sheetBox() const;
    PopupComboBox* fieldBox(const QString& key) const { return m_boxes.value(key); }
    QCheckBox* autoCodeBox() const { return m_autoCode; }
    // What step two says now.
    ImportChoices choices() const;

public Q_SLOTS:
    void loadHighSpeed();      // btnLoadExcel1
    void loadCompatibility();  // btnLoadExcel2
    void sheetChanged(int index);
    void importClicked();      // btnYes "开始导入"
    void openTemplateClicked(); // btnMB "打开模板"

protected:
    // A click on the line of any drop-down opens its list, as the arrow does.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The open dialog ("EXCEL文件|*.xls;*.xlsx"); empty when cancelled.
    virtual QString chooseWorkbook();
    // The class dialog of the kind's class tree: "ID)name", or empty when closed without a choice.
    virtual QString pickClass();
    // Opens a file with the desktop's program for it.
    virtual bool openFile(const QString& path);

private:
    void load(int mode);
    void loadSheet();
    void fillColumnBox(PopupComboBox* box);
    // Sets each column drop-down that has no fitting choice to the column whose header names its field.
    void proposeColumns();
    void widenColumns();

    ImportKind m_kind;
    Session& m_session;
    Messenger& m_messenger;
    QString m_strExcel;
    int m_iType = 0;
    std::unique_ptr<WorkbookReader> m_reader;
    PopupComboBox* m_cbbSheet;
    QTableView* m_grid;
    SheetTableModel* m_model;
    QHash<QString, PopupComboBox*> m_boxes;
    QCheckBox* m_autoCode;
    QPushButton* m_btnYes;
    QPushButton* m_btnMB;
    QPushButton* m_btnClose;
};

} // namespace qv

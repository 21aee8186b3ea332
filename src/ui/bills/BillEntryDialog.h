#pragma once

#include "data/Row.h"
#include "services/bills/Bill.h"
#include "services/bills/BillEditor.h"
#include "services/bills/BillKind.h"
#include "services/bills/BillLineCalc.h"
#include "ui/bills/BillLineGrid.h"

#include <QDialog>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace qv {

class TemplateManagerDialog;

class BillKeypad;
class Messenger;
class Session;

// Base of the four bill entry dialogs: the header strip (date, codes, handler, note, barcode box and the
// kind's own fields), a grid of 200 text lines and the totals. It creates a new bill, edits an unaudited
// one, copies one or only shows one, and it can audit the bill it has just saved. The grid is plain text:
// numbers are read when needed and the lines reach the database only through the save.
class BillEntryDialog : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kLineRows = 200;

    BillEntryDialog(Session& session, Messenger& messenger, BillKind kind, QWidget* parent = nullptr);
    ~BillEntryDialog() override;

    BillKind kind() const { return m_kind; }
    QString kindCode() const;

    // New (also a copy), editing a saved bill, or only viewing.
    enum class Mode { New, Edit, View };
    Mode m_mode = Mode::New;
    // The bill shown was saved in this dialog; only then can it be audited.
    bool m_saved = false;
    // "审核" was enabled at the last save; "新建" restores it from here.
    bool m_auditAllowed = false;
    // Lines were typed or changed since the bill was prepared, loaded or saved.
    bool m_linesEdited = false;

    // "关闭", Esc and the window's close box: lines typed and not saved are not dropped without asking
    // (save and close, close without saving, or stay).
    void reject() override;

    // Each prepares the dialog and shows it modally; returns when it closes.
    void AddRecord();
    void EditRecord(const QString& billCode);
    void ViewRecord(const QString& billCode);
    // The same preparation without showing (the caller shows the dialog itself). Loading a bill throws
    // qv::Error when it does not exist.
    virtual void prepareAdd();
    virtual void prepareEdit(const QString& billCode);
    virtual void prepareView(const QString& billCode);

    // True once a bill was saved or audited here.
    bool changedData() const { return m_changedData; }

    // Grid rows with a non-blank product code.
    int GetGridRowCount() const;
    // A cell holds the exact value (up to four decimals, no grouping); the grid shows it through the
    // pattern of its column.
    static QString exactText(const Decimal& value);
    QString shownText(int column, const QString& text) const;
    // The line cells of the grid (one list per line row, one text per column).
    BillLineCalc::Cells cells() const;
    void setCells(const BillLineCalc::Cells& rows);
    QString cellText(int row, int column) const;
    void setCellText(int row, int column, const QString& text);
    BillLineGrid* grid() const { return m_grid; }
    BillLineCalc::Formats formats() const;

    // Puts picked products (rows of the product picker: product columns with SPQTY and SPPRICE of the
    // warehouse) into the grid.
    void FillSpToGrid(const db::Rows& products);
    // A barcode scan into the grid.
    void FillSpToGrid_SN(const QString& barcode);
    // Fills a warehouse combo with "==新增仓库==" and the warehouses in use, keeping its text.
    void FillCkInfo(QComboBox* box);

public Q_SLOTS:
    void saveClicked();      // btnSave "保存"
    void auditClicked();     // btnSH "审核"
    void newClicked();       // btnAdd "新建"
    void printClicked();     // btnPrint, mmPrint
    void deleteRowClicked(); // mmDel "删除选中行"
    void clearGridClicked(); // mmClean "清除表格数据"
    void copyGridClicked();  // N2 "复制表格信息"
    void columnSetClicked(); // N3 "表格列设置"
    void selectProducts();   // btnSelectSP, double click in column 1 or 2
    void scanEntered();      // Enter in edtSN
    void employeeClicked();  // the button of edtEmp
    // Enter in the grid: the kind's movement, the text search in column 1, the save after the last row.
    void gridEnter();
    // Recalculates the derived cells and totals for the grid's current cell.
    void recalc();

protected:
    // The operations each kind fills in.
    virtual void InitGridTitle();
    // Audits the stored bill with the wait window showing `waitText`; messages show once it has gone.
    virtual bool AuditBill(const QString& waitText);
    // Saves the bill the form shows (new or edited); a refusal or failure shows "提示：" and the reason.
    bool saveBill();
    virtual void PrintBill();
    // Shows the print template manager over the bill's rows (tests replace the modal part).
    virtual void showPrintManager(TemplateManagerDialog& manager, const db::Rows& master,
                                  const db::Rows& detail);
    virtual bool CheckBillInfo() = 0;
    virtual bool ClearBillInfo();

    // Grid shape of the kind.
    virtual int columnCount() const = 0;
    virtual QStringList kindTitles() const = 0; // titles of columns 8 …
    virtual bool isEditableColumn(int column) const = 0;
    virtual bool isNumericColumn(int column) const = 0;
    // Enter in `column`: the next column of the row, -1 for the next row's column 1, -2 for no movement.
    virtual int enterTarget(int column) const = 0;
    // The column that takes the focus after products were picked, and the one a repeated scan raises.
    virtual int quantityColumn() const { return BillLineCalc::PQty; }
    virtual int focusColumnAfterPick() const { return BillLineCalc::PQty; }
    // The last numeric column: a row is saved when it and the product code are filled.
    virtual int saveColumn() const = 0;

    // Derived cells and totals.
    virtual void calculate(BillLineCalc::Cells& rows, int currentRow, int currentColumn) = 0;

    // The warehouse whose stock the product entry uses; false (after telling the user) when missing.
    virtual bool productWarehouse(QString& warehouse) = 0;
    // Columns 8 … of a row for a picked product.
    virtual void fillKindColumns(QStringList& row, const db::Row& product) = 0;

    // The header and lines of the bill in the form; throws qv::Error (kind Parse) on an unreadable number.
    virtual void headerFromForm(BillHeader& header) = 0;
    virtual BillLine lineFromCells(const QStringList& row) const = 0;
    virtual void headerToForm(const BillHeader& header, bool copying) = 0;
    virtual QStringList cellsFromLine(const BillLine& line) const = 0;
    // Adds the kind's header fields (between the codes and the handler) and its totals.
    virtual void addKindFields() = 0;
    // Empties the kind's own header fields and totals.
    virtual void clearKindFields() = 0;

    // Titles of the dialog for new, edit and view.
    virtual QString newTitle() const = 0;
    virtual QString editTitle() const = 0;
    virtual QString viewTitle() const = 0;

    // What the dialog opens when a value is missing; tests replace them.
    virtual void chooseEmployee();
    virtual void dropDown(QComboBox* box);
    // Runs the product picker on the warehouse; `key` non-empty searches for it; `found` hands rows
    // already looked up (a barcode with several products). Returns the chosen rows (empty: cancelled).
    virtual db::Rows runProductPicker(const QString& warehouse, const QString& key, const db::Rows& found);

    // Building blocks for the kinds.
    void setUp(); // builds the grid and the header; call from the kind
    QLineEdit* addField(const QString& name, const QString& caption, int span = 1);
    QLineEdit* addButtonField(const QString& name, const QString& caption, std::function<void()> onButton);
    QComboBox* addWarehouseField(const QString& name, const QString& caption);
    void addFieldWidget(QWidget* field, const QString& caption, int span = 1);
    QLineEdit* addTotal(const QString& name, const QString& caption, bool readOnly);
    QMenu* moreMenu() const { return m_moreMenu; }
    QAction* kindAction() const { return m_actN4; } // "更多" → N4, hidden until a kind sets it
    QHBoxLayout* totalsBar() const { return m_totalsBar; }
    // A small hidden button on the grid, placed by the kind over a cell.
    QToolButton* addCellButton(const QString& name, const QString& text, const QString& tip);
    // Lines may be replaced in bulk: not viewing, and the bill can still be saved.
    bool linesEditable() const;
    // Keys in a header box: digits, ".", "-" and editing keys only.
    static void numericOnly(QLineEdit* edit);

    // The display pattern of a numeric column (CountSet, PriceSet, MoneySet), or empty to show the text
    // as it is.
    virtual QString displayPattern(int /*column*/) const { return {}; }
    // The field of the bill lists' line grid that a grid column shows, or empty.
    virtual QString lineField(int column) const;

public:
    // With the list of this kind open, its header captions and line titles replace the form's own, so
    // that a caption changed in the list reads the same here. Done when the form is first shown.
    void takeListCaptions();

protected:
    // The first row whose product code is blank, or -1.
    int firstFreeRow() const;
    // Whether every row with a product code has the given columns filled, and there is such a row.
    bool gridComplete(std::initializer_list<int> columns) const;
    // Stock sufficiency questions for the bill's issuing warehouse (when the stock tip is on); false when
    // the user answered no.
    bool confirmStock();
    // The bill the form shows: the header and every row with a product and a saved quantity.
    Bill billFromForm();
    // The header rules of a save; false after the warning, with the focus moved to the field.
    bool headerAccepted();
    // Moves to the field a refusal is about; the kinds add their own fields.
    virtual void focusField(BillEditor::Field field);
    // A header text; a blank box reads as 0, other text must be a number.
    static Decimal boxNumber(const QLineEdit* box);
    static Decimal cellNumber(const QString& text, bool blankIsZero = false);
    static QString productText(const db::Row& product, const char* column);
    // A numeric product column; missing or NULL reads as 0.
    static Decimal productNumber(const db::Row& product, const char* column);
    // Columns 1 … 7 of a grid row (code, name, spec, unit, barcode, brand, colour) from a product row.
    static void putProductCells(QStringList& row, const db::Row& product);
    // Columns 0 … 7 of a grid row to a line and back; the kinds add their own columns.
    static BillLine productLine(const QStringList& row);
    static QStringList productCells(const BillLine& line);
    // False (after telling the user and dropping the box down) when the combo box is blank; `warn`
    // chooses a warning over an information message.
    bool comboChosen(QComboBox* box, const QString& message, bool warn);

    void setStamp(bool audited);
    QWidget* headerPanel() const { return m_headerPanel; }
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    Session& m_session;
    Messenger& m_messenger;
    QLabel* lbTitle = nullptr;
    QDateEdit* dDate = nullptr;
    QLineEdit* edtCode = nullptr;
    QLineEdit* edtMyCode = nullptr;
    QLineEdit* edtEmp = nullptr;
    QLineEdit* edtNote = nullptr;
    QLineEdit* edtSN = nullptr;
    QCheckBox* btnKeyBorad = nullptr;
    QLabel* imgYes = nullptr;
    QLabel* imgNo = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnSH = nullptr;
    QPushButton* btnPrint = nullptr;
    QToolButton* btnMore = nullptr;
    QPushButton* btnClose = nullptr;
    QToolButton* btnSelectSP = nullptr;
    QAction* m_mmDel = nullptr;
    QAction* m_mmClean = nullptr;

    // Fills the form from a stored bill; a copy keeps neither codes nor date. Throws qv::Error when the
    // bill does not exist.
    void loadBill(const QString& billCode, bool copying);
    // Empties the grid and puts `lines` into rows 1, 2, … (the rest dropped beyond the last row).
    void replaceLines(const QList<BillLine>& lines);
    // Recalculates as if (row, column) were the current cell; (-1, -1) for none.
    void recalcAt(int row, int column);

private:
    QHBoxLayout* buildToolBar();
    void buildGrid();
    void fillProductRow(int row, const db::Row& product);
    void afterSaved();
    void placeProductButton();
    void textSearch(const QString& text);
    void SaveFormInfo();
    void GetFormInfo();
    QString formInfoFile() const;
    void applyRights();
    void gridMenu(const QPoint& pos);

    BillKind m_kind;
    BillLineGrid* m_grid = nullptr;
    QWidget* m_headerPanel = nullptr;
    QGridLayout* m_header = nullptr;
    int m_headerSlot = 0;
    QHBoxLayout* m_totalsBar = nullptr;
    QMenu* m_moreMenu = nullptr;
    QAction* m_actN3 = nullptr;
    QAction* m_actN4 = nullptr;
    QMenu* m_gridMenu = nullptr;
    BillKeypad* m_keypad = nullptr;
    bool m_changedData = false;
    bool m_formInfoRead = false;
};

} // namespace qv

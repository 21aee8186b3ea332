/*
 * Runs a modal dialog for entering, editing, viewing, saving, auditing and printing one bill of a
 * given kind. The dialog has a header panel of labelled fields, four to a row, a BillLineGrid of
 * product rows, a totals bar, a toolbar and an optional BillKeypad. Every grid edit makes a full
 * round trip: cells() copies all rows out, calculate works on the copy, and setCells() writes it
 * back, with the grid's updating flag stopping re-entry. Mode (New, Edit, View) and btnSave's
 * enabled state decide which commands act. setUp must run before any record is prepared or shown,
 * because it creates every widget the other methods use. Window size, column widths, rights and
 * list captions are applied on the first show, and size and widths are stored again in done.
 */
#include "ui/bills/BillEntryDialog.h"

#include "services/bills/BillListQuery.h"
#include "services/printing/PrintKind.h"
#include "ui/printing/TemplateManagerDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "core/NumberFormat.h"
#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillEditor.h"
#include "services/bills/BillDefaults.h"
#include "services/bills/BillProductLookup.h"
#include "services/bills/BillStore.h"
#include "services/session/DataServices.h"
#include "services/session/IniFile.h"
#include "services/session/Session.h"
#include "ui/basedata/EmployeePickerDialog.h"
#include "ui/basedata/ProductPickerDialog.h"
#include "ui/basedata/WarehouseDialog.h"
#include "ui/bills/BillColumnsDialog.h"
#include "ui/bills/BillGridDelegate.h"
#include "ui/bills/BillKeypad.h"
#include "ui/bills/BillListPage.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/widgets/EnterKeyFilter.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"
#include "ui/widgets/UiFont.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

namespace {

// Sentinel first item of every warehouse combo. FillCkInfo always puts it at index 0, and
// activating it opens WarehouseDialog instead of choosing a warehouse.
const QString kAddWarehouse = QStringLiteral("==新增仓库==");
// Each header row holds four field slots, and each slot takes two layout columns (label, then
// field). Layout columns 1, 3, 5 and 7 therefore carry the stretch.
constexpr int kFieldsPerRow = 4;
// Window size used when GetFormInfo finds no ini file or no stored value.
constexpr int kDefaultWidth = 916;
constexpr int kDefaultHeight = 599;
// Column width used when no stored width exists. A stored width below zero means the column is
// hidden.
constexpr int kDefaultColumnWidth = 80;

} // namespace

// Only stores the session, messenger and kind; no widget exists until setUp runs. The session and
// messenger are held by reference, so both must outlive the dialog.
BillEntryDialog::BillEntryDialog(Session& session, Messenger& messenger, BillKind kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_session(session), m_messenger(messenger), m_kind(kind)
{
    setFont(programFont(9));
    setModal(true);
}

BillEntryDialog::~BillEntryDialog()
{
    // Hiding the dialog on destruction commits an open cell editor; the kind's calculations are gone by then.
    if (m_grid) {
        // With the updating flag set, recalcAt and the itemChanged handler return at once. The
        // disconnect then drops every remaining grid-to-dialog connection, so a commit during
        // teardown reaches no calculation.
        m_grid->setUpdating(true);
        disconnect(m_grid, nullptr, this, nullptr);
    }
}

QString BillEntryDialog::kindCode() const
{
    // Passed to ProductPickerDialog::ShowSpInfo so the picker knows which bill kind asks.
    return BillKindInfo::of(m_kind).code;
}

BillLineCalc::Formats BillEntryDialog::formats() const
{
    // The session's price, count and money settings, handed to BillLineCalc::mergeScan when a
    // scanned product lands on a row that already exists.
    const Settings& s = m_session.settings();
    return {s.priceSet, s.countSet, s.moneySet};
}

// ---------------------------------------------------------------------------------------------------
// Building

void BillEntryDialog::setUp()
{
    // Widgets are stacked top-down: title row with stamps, toolbar, header fields, grid, then
    // totals.
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(10, 8, 10, 8);
    box->setSpacing(6);

    auto* titleRow = new QHBoxLayout;
    lbTitle = new QLabel(BillKindInfo::of(m_kind).title, this);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    lbTitle->setFont(programFont(16));
    lbTitle->setAlignment(Qt::AlignCenter);
    imgYes = new QLabel(QStringLiteral("已审核"), this);
    imgYes->setObjectName(QStringLiteral("imgYes"));
    imgNo = new QLabel(QStringLiteral("未审核"), this);
    imgNo->setObjectName(QStringLiteral("imgNo"));
    // imgYes is drawn red and imgNo grey. setStamp keeps exactly one of them visible.
    for (auto [label, colour] : {std::pair{imgYes, "#D0021B"}, std::pair{imgNo, "#9B9B9B"}}) {
        label->setFont(programFont(12));
        label->setAlignment(Qt::AlignCenter);
        label->setFixedSize(86, 34);
        label->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 2px solid %1; border-radius: 6px; }")
                                 .arg(QLatin1String(colour)));
    }
    titleRow->addSpacing(90);
    titleRow->addWidget(lbTitle, 1);
    titleRow->addWidget(imgYes);
    titleRow->addWidget(imgNo);
    box->addLayout(titleRow);

    // buildToolBar also creates m_totalsBar. It must therefore run before addKindFields and any
    // addTotal call that could come from there.
    box->addLayout(buildToolBar());

    m_headerPanel = new QWidget(this);
    m_headerPanel->setObjectName(QStringLiteral("pnlHeader"));
    m_header = new QGridLayout(m_headerPanel);
    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->setHorizontalSpacing(6);
    m_header->setVerticalSpacing(5);
    // Only the field columns stretch, so the labels keep their natural width.
    for (int c = 0; c < kFieldsPerRow; ++c)
        m_header->setColumnStretch(c * 2 + 1, 1);

    dDate = new QDateEdit(QDate::currentDate(), m_headerPanel);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    addFieldWidget(dDate, QStringLiteral("业务日期"));
    // Read-only. Filled either from a loaded bill or from the code BillEditor::save returns.
    edtCode = addField(QStringLiteral("edtCode"), QStringLiteral("单据编号"));
    edtCode->setReadOnly(true);
    edtMyCode = addField(QStringLiteral("edtMyCode"), QStringLiteral("自定义单号"));
    // Header slots are taken in call order, so whatever addKindFields places sits after edtMyCode
    // and before edtEmp.
    addKindFields();
    edtEmp =
        addButtonField(QStringLiteral("edtEmp"), QStringLiteral("经手人"), [this] { employeeClicked(); });
    // A span-2 field moves to the next row when fewer than two slots are left in the current row
    // (see addFieldWidget).
    edtNote = addField(QStringLiteral("edtNote"), QStringLiteral("摘要说明"), 2);
    edtSN = addField(QStringLiteral("edtSN"), QStringLiteral("扫描条码"));
    edtSN->setPlaceholderText(QStringLiteral("扫描或输入条码后按回车"));
    // Enter in the barcode box runs scanEntered instead of reaching the dialog's key handling.
    EnterKeyFilter::install(edtSN, [this] { scanEntered(); });
    box->addWidget(m_headerPanel);

    buildGrid();
    box->addWidget(m_grid, 1);

    // The stretch goes last, so every total added before this point sits at the left. A total
    // added after setUp would land right of the stretch.
    m_totalsBar->addStretch(1);
    box->addLayout(m_totalsBar);

    // Starts hidden. The btnKeyBorad checkbox is its only switch, and the keypad's closed signal
    // unchecks it.
    m_keypad = new BillKeypad(this);
    m_keypad->hide();
    connect(m_keypad, &BillKeypad::closed, this, [this] { btnKeyBorad->setChecked(false); });
    connect(btnKeyBorad, &QCheckBox::toggled, this, [this](bool on) {
        // A keypad whose position is still (0,0) counts as unplaced. It is put near the
        // bottom-right corner, 30 px and 60 px in from the edges, clamped at 0 on a small dialog.
        if (on && m_keypad->pos().isNull())
            m_keypad->move(qMax(0, width() - m_keypad->width() - 30),
                           qMax(0, height() - m_keypad->height() - 60));
        m_keypad->setVisible(on);
        if (on)
            m_keypad->raise();
    });

    // Titles first, so the grid's columns exist and are hidden or shown before ClearBillInfo fills
    // rows. btnAdd stays off because a blank new bill is already open.
    InitGridTitle();
    ClearBillInfo();
    btnAdd->setEnabled(false);
    resize(kDefaultWidth, kDefaultHeight);
}

QString BillEntryDialog::exactText(const Decimal& value)
{
    // Formats with an empty pattern, unlike shownText, which goes through the grid's per-column
    // display pattern.
    return NumberFormat::format(value, QString());
}

QString BillEntryDialog::shownText(int column, const QString& text) const
{
    return m_grid->shownText(column, text);
}

QHBoxLayout* BillEntryDialog::buildToolBar()
{
    auto* bar = new QHBoxLayout;
    // Every toolbar button is neither default nor auto-default, so Enter never clicks one.
    // keyPressEvent also swallows Enter.
    auto button = [this, bar](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setMinimumWidth(72);
        b->setCursor(Qt::PointingHandCursor);
        bar->addWidget(b);
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral("新建"));
    btnSave = button("btnSave", QStringLiteral("保存"));
    btnSH = button("btnSH", QStringLiteral("审核"));
    btnPrint = button("btnPrint", QStringLiteral("打印"));
    btnMore = new QToolButton(this);
    btnMore->setObjectName(QStringLiteral("btnMore"));
    btnMore->setText(QStringLiteral("更多"));
    btnMore->setPopupMode(QToolButton::InstantPopup);
    btnMore->setMinimumWidth(72);
    m_moreMenu = new QMenu(btnMore);
    // N3 opens BillColumnsDialog on the grid. N4 is added hidden with no text and no slot.
    m_actN3 = m_moreMenu->addAction(QStringLiteral("表格列设置"), this, &BillEntryDialog::columnSetClicked);
    m_actN3->setObjectName(QStringLiteral("N3"));
    m_actN4 = m_moreMenu->addAction(QString());
    m_actN4->setObjectName(QStringLiteral("N4"));
    m_actN4->setVisible(false);
    btnMore->setMenu(m_moreMenu);
    bar->addWidget(btnMore);
    // Closing goes through the overridden reject, which may ask to save unsaved lines first.
    btnClose = button("btnClose", QStringLiteral("关闭"));
    bar->addStretch(1);
    btnKeyBorad = new QCheckBox(QStringLiteral("启用数字键盘"), this);
    btnKeyBorad->setObjectName(QStringLiteral("btnKeyBorad"));
    bar->addWidget(btnKeyBorad);

    connect(btnAdd, &QPushButton::clicked, this, &BillEntryDialog::newClicked);
    connect(btnSave, &QPushButton::clicked, this, &BillEntryDialog::saveClicked);
    connect(btnSH, &QPushButton::clicked, this, &BillEntryDialog::auditClicked);
    connect(btnPrint, &QPushButton::clicked, this, &BillEntryDialog::printClicked);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // Created here but only added to the dialog's layout in setUp, after the grid.
    m_totalsBar = new QHBoxLayout;
    m_totalsBar->setSpacing(6);
    return bar;
}

void BillEntryDialog::buildGrid()
{
    // The column rules are lambdas back into the dialog, so the grid asks isEditableColumn,
    // isNumericColumn and displayPattern at the time of use, not at construction.
    BillLineGrid::Columns columns;
    columns.count = columnCount();
    columns.editable = [this](int c) { return isEditableColumn(c); };
    columns.numeric = [this](int c) { return isNumericColumn(c); };
    columns.displayPattern = [this](int c) { return displayPattern(c); };
    m_grid = new BillLineGrid(
        columns, [this] { gridEnter(); }, this);
    // Any model change, including programmatic setCells, sets m_linesEdited. That is why loadBill,
    // prepareAdd and newClicked reset the flag after filling rows.
    connect(m_grid->model(), &QAbstractItemModel::dataChanged, this, [this] { m_linesEdited = true; });
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(24);
    m_grid->horizontalHeader()->setFixedHeight(35);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: #F3F3F3; padding: 6px 8px; border: 0; "
                       "border-right: 1px solid #D7D7D7; border-bottom: 1px solid #D7D7D7; }"));
    m_grid->setShowGrid(false);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // CurrentChanged opens an editor as soon as a cell becomes current. prepareView replaces these
    // triggers with NoEditTriggers.
    m_grid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget { selection-background-color: #FFE38F; "
                                         "selection-color: black; }"));
    // Double-clicking column 1 or 2 opens the product picker outside View mode. The delegate hook
    // and cellDoubleClicked both lead to selectProducts.
    m_grid->delegate()->onDoubleClick = [this] {
        if (m_mode != Mode::View && (m_grid->currentColumn() == 1 || m_grid->currentColumn() == 2))
            selectProducts();
    };
    // Starts with kLineRows rows. loadBill and replaceLines can grow the grid, and ClearBillInfo
    // sets it back.
    m_grid->setLineRows(kLineRows);
    m_grid->installEventFilter(this);

    // Writes made while the grid is updating are skipped, so only user edits trigger a
    // recalculation at the edited cell.
    connect(m_grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!m_grid->updating())
            recalcAt(item->row(), item->column());
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this] { recalc(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
        if (m_mode != Mode::View && (column == 1 || column == 2))
            selectProducts();
    });
    // The repaint refreshes the current-row highlight, and the picker button follows the new cell.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] {
        m_grid->viewport()->update();
        placeProductButton();
    });
    connect(m_grid, &QWidget::customContextMenuRequested, this, &BillEntryDialog::gridMenu);

    btnSelectSP =
        addCellButton(QStringLiteral("btnSelectSP"), QStringLiteral("…"), QStringLiteral("选择商品"));
    connect(btnSelectSP, &QToolButton::clicked, this, &BillEntryDialog::selectProducts);

    m_gridMenu = new QMenu(this);
    auto* mmPrint = m_gridMenu->addAction(QStringLiteral("打印单据"), this, &BillEntryDialog::printClicked);
    mmPrint->setObjectName(QStringLiteral("mmPrint"));
    m_mmDel = m_gridMenu->addAction(QStringLiteral("删除选中行"), this, &BillEntryDialog::deleteRowClicked);
    m_mmDel->setObjectName(QStringLiteral("mmDel"));
    auto* n2 = m_gridMenu->addAction(QStringLiteral("复制表格信息"), this, &BillEntryDialog::copyGridClicked);
    n2->setObjectName(QStringLiteral("N2"));
    m_mmClean =
        m_gridMenu->addAction(QStringLiteral("清除表格数据"), this, &BillEntryDialog::clearGridClicked);
    m_mmClean->setObjectName(QStringLiteral("mmClean"));
    auto* addRow = m_gridMenu->addAction(QStringLiteral("增加表格行"));
    addRow->setObjectName(QStringLiteral("mmAddRow"));
    addRow->setVisible(false);
}

QToolButton* BillEntryDialog::addCellButton(const QString& name, const QString& text, const QString& tip)
{
    // Parented to the viewport, so visualRect coordinates place it directly. NoFocus keeps focus
    // and any open editor on the grid cell when it is clicked.
    auto* button = new QToolButton(m_grid->viewport());
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setFixedSize(18, 16);
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

bool BillEntryDialog::linesEditable() const
{
    // True only outside View mode while btnSave is enabled, so lines count as editable only before
    // the bill is saved.
    return m_mode != Mode::View && btnSave->isEnabled();
}

void BillEntryDialog::gridMenu(const QPoint& pos)
{
    m_gridMenu->popup(m_grid->viewport()->mapToGlobal(pos));
}

void BillEntryDialog::addFieldWidget(QWidget* field, const QString& caption, int span)
{
    // Example: with m_headerSlot 7 and span 2, slot 7 is the last in its row and 3 + 2 > 4. The
    // slot therefore jumps to 8, giving row 2, layout column 0, a field spanning 3 layout columns,
    // and the next slot at 10.
    span = qBound(1, span, kFieldsPerRow);
    if (m_headerSlot % kFieldsPerRow + span > kFieldsPerRow)
        m_headerSlot += kFieldsPerRow - m_headerSlot % kFieldsPerRow;
    const int row = m_headerSlot / kFieldsPerRow;
    const int column = (m_headerSlot % kFieldsPerRow) * 2;
    auto* label = new QLabel(caption, m_headerPanel);
    // The lb_ prefix is what takeListCaptions uses to find a field's label by name.
    label->setObjectName(QStringLiteral("lb_") + field->objectName());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBuddy(field);
    field->setParent(m_headerPanel);
    field->setMinimumHeight(24);
    m_header->addWidget(label, row, column);
    // A field spanning n slots covers 2n-1 layout columns, which includes the label columns of the
    // slots it takes over.
    m_header->addWidget(field, row, column + 1, 1, span * 2 - 1);
    m_headerSlot += span;
}

QLineEdit* BillEntryDialog::addField(const QString& name, const QString& caption, int span)
{
    auto* edit = new QLineEdit(m_headerPanel);
    edit->setObjectName(name);
    addFieldWidget(edit, caption, span);
    return edit;
}

QLineEdit* BillEntryDialog::addButtonField(const QString& name, const QString& caption,
                                           std::function<void()> onButton)
{
    auto* edit = new QLineEdit(m_headerPanel);
    edit->setObjectName(name);
    // The text can only be set by code. The trailing action is the user's way to change it, and it
    // calls onButton.
    edit->setReadOnly(true);
    QAction* pick = edit->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                    QLineEdit::TrailingPosition);
    pick->setObjectName(name + QStringLiteral("Button"));
    pick->setToolTip(QStringLiteral("选择"));
    connect(pick, &QAction::triggered, this, [onButton] { onButton(); });
    // A chosen value longer than the box shows its beginning (the code), the whole text as tip.
    connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        edit->setCursorPosition(0);
        edit->setToolTip(text);
    });
    addFieldWidget(edit, caption);
    return edit;
}

QComboBox* BillEntryDialog::addWarehouseField(const QString& name, const QString& caption)
{
    auto* box = new PopupComboBox(m_headerPanel);
    box->setObjectName(name);
    // Typing is refused, so a warehouse can only come from the list, and the list is rebuilt from
    // the store each time the popup is about to open.
    box->setTypingRefused(true);
    connect(box, &PopupComboBox::aboutToShowPopup, this, [this, box] { FillCkInfo(box); });
    // cbbChang: choosing the first entry adds a warehouse instead.
    connect(box, &QComboBox::activated, this, [this, box](int index) {
        if (box->itemText(index) != kAddWarehouse)
            return;
        // The combo is blanked before WarehouseDialog runs, then takes the dialog's storedCode.
        // FillCkInfo keeps that text while rebuilding the list.
        box->setEditText(QString());
        WarehouseDialog dialog(m_session, m_messenger, nullptr, this);
        dialog.setAddsOne(true);
        dialog.AddRecord();
        // The new warehouse is the bill's.
        box->setEditText(dialog.storedCode());
        FillCkInfo(box);
    });
    addFieldWidget(box, caption);
    return box;
}

QLineEdit* BillEntryDialog::addTotal(const QString& name, const QString& caption, bool readOnly)
{
    auto* label = new QLabel(caption, this);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    label->setObjectName(QStringLiteral("lb_") + name);
    edit->setReadOnly(readOnly);
    edit->setMaximumWidth(110);
    // Read-only totals get a shaded background and red text to mark them as computed.
    if (readOnly)
        edit->setStyleSheet(QStringLiteral("QLineEdit { background: #F5F5F5; color: #C0392B; }"));
    m_totalsBar->addWidget(label);
    m_totalsBar->addWidget(edit);
    m_totalsBar->addSpacing(8);
    return edit;
}

void BillEntryDialog::numericOnly(QLineEdit* edit)
{
    // The validator restricts characters only: "--1..2" is accepted here, and whether the text is
    // a number is decided when cellNumber reads it.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
}

void BillEntryDialog::InitGridTitle()
{
    // Seven product columns fill grid columns 1 to 7, in the same order as putProductCells and
    // lineField. Each caption comes from the ZLSPINFO field captions, falling back to the default
    // when none is set.
    static const char* const fields[] = {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPSN", "SPPINPAI", "SPCOLOR"};
    static const char* const defaults[] = {"商品编码", "商品名称", "规格型号", "单位",
                                           "条形码",   "品牌",     "颜色"};
    QStringList titles{QStringLiteral("序号")};
    for (int i = 0; i < 7; ++i)
        titles << m_session.fieldCaptions()
                      .onlyOne(QString::fromUtf8(defaults[i]),
                               {QStringLiteral("ZLSPINFO"), std::nullopt, QString::fromLatin1(fields[i])})
                      .trimmed();
    // Titles are padded to columnCount with empty strings, and a column with an empty title is
    // hidden. Giving a column an empty title is therefore how it gets hidden here.
    titles << kindTitles();
    while (titles.size() < columnCount())
        titles << QString();
    m_grid->setHorizontalHeaderLabels(titles);
    for (int c = 0; c < columnCount(); ++c)
        m_grid->setColumnHidden(c, titles.at(c).isEmpty());
    m_grid->setColumnWidth(0, 42);
    // Row numbering is written while updating, so itemChanged does not recalculate once per row.
    m_grid->setUpdating(true);
    for (int r = 0; r < m_grid->rowCount(); ++r)
        m_grid->item(r, 0)->setText(QString::number(r + 1));
    m_grid->setUpdating(false);
}

// ---------------------------------------------------------------------------------------------------
// Grid text

QString BillEntryDialog::cellText(int row, int column) const
{
    return m_grid->cellText(row, column);
}

void BillEntryDialog::setCellText(int row, int column, const QString& text)
{
    m_grid->setCellText(row, column, text);
}

BillLineCalc::Cells BillEntryDialog::cells() const
{
    return m_grid->cells();
}

void BillEntryDialog::setCells(const BillLineCalc::Cells& rows)
{
    m_grid->setCells(rows);
}

int BillEntryDialog::GetGridRowCount() const
{
    return m_grid->lineCount();
}

int BillEntryDialog::firstFreeRow() const
{
    return m_grid->firstFreeRow();
}

bool BillEntryDialog::gridComplete(std::initializer_list<int> columns) const
{
    return m_grid->complete(columns);
}

void BillEntryDialog::recalc()
{
    recalcAt(m_grid->currentRow(), m_grid->currentColumn());
}

void BillEntryDialog::recalcAt(int row, int column)
{
    // setCells below triggers itemChanged. This return, together with the grid's updating flag,
    // keeps that write from starting another recalculation.
    if (m_grid->updating())
        return;
    // A full copy is recalculated and written back whole; row and column tell calculate which cell
    // changed. replaceLines passes -1, -1.
    BillLineCalc::Cells rows = cells();
    calculate(rows, row, column);
    setCells(rows);
}

Decimal BillEntryDialog::boxNumber(const QLineEdit* box)
{
    return cellNumber(box->text(), true);
}

Decimal BillEntryDialog::cellNumber(const QString& text, bool blankIsZero)
{
    const QString t = text.trimmed();
    // A blank counts as zero only when blankIsZero is set. Otherwise the blank goes to
    // Decimal::parse like any other text.
    if (t.isEmpty() && blankIsZero)
        return Decimal();
    try {
        return Decimal::parse(t);
    } catch (const Error&) {
        // Stays a catch: nothing is shown here, the number's own words are put in the cell's terms.
        throw Error(BillLineCalc::kNotANumber.arg(t), Error::Kind::Parse);
    }
}

QString BillEntryDialog::productText(const db::Row& product, const char* column)
{
    const QString name = QString::fromLatin1(column);
    // A row without the column yields an empty string, so product rows from different lookups can
    // fill the same cells.
    return product.has(name) ? product.text(name).trimmed() : QString();
}

Decimal BillEntryDialog::productNumber(const db::Row& product, const char* column)
{
    const QString name = QString::fromLatin1(column);
    // A missing or null column yields a default Decimal.
    return product.has(name) && !product.isNull(name) ? product.decimal(name) : Decimal();
}

void BillEntryDialog::putProductCells(QStringList& row, const db::Row& product)
{
    static const char* const columns[] = {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPSN", "SPPINPAI", "SPCOLOR"};
    // Writes indices 1 to 7 only, leaving the sequence number in index 0 alone. The row must
    // already hold at least eight entries.
    for (int i = 0; i < 7; ++i)
        row[i + 1] = productText(product, columns[i]);
}

BillLine BillEntryDialog::productLine(const QStringList& row)
{
    BillLine l;
    // Column 0 holds the line number. Text that is not an integer becomes 0 through
    // QString::toInt.
    l.sh = row.at(0).trimmed().toInt();
    l.spCode = row.at(1).trimmed();
    l.spName = row.at(2).trimmed();
    l.spKg = row.at(3).trimmed();
    l.spDw = row.at(4).trimmed();
    l.spSn = row.at(5).trimmed();
    l.spPinpai = row.at(6).trimmed();
    l.spColor = row.at(7).trimmed();
    return l;
}

QStringList BillEntryDialog::productCells(const BillLine& l)
{
    // The reverse of productLine for columns 0 to 7.
    return {QString::number(l.sh), l.spCode, l.spName, l.spKg, l.spDw, l.spSn, l.spPinpai, l.spColor};
}

bool BillEntryDialog::comboChosen(QComboBox* box, const QString& message, bool warn)
{
    // A non-blank combo passes. A blank one gets a warning or information box, then its popup
    // opens so the user can pick at once.
    if (!box->currentText().trimmed().isEmpty())
        return true;
    if (warn)
        m_messenger.warning(message);
    else
        m_messenger.information(message);
    dropDown(box);
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Product entry

void BillEntryDialog::fillProductRow(int row, const db::Row& product)
{
    // The whole current row is read first, so columns that neither putProductCells nor
    // fillKindColumns writes, such as a quantity typed earlier, keep their values.
    QStringList cells;
    for (int c = 0; c < columnCount(); ++c)
        cells << cellText(row, c);
    putProductCells(cells, product);
    fillKindColumns(cells, product);
    // The grid is written back in one setCells, with only this row replaced.
    setCells([&] {
        BillLineCalc::Cells all = this->cells();
        all[row] = cells;
        return all;
    }());
}

void BillEntryDialog::FillSpToGrid(const db::Rows& products)
{
    if (products.isEmpty())
        return;
    // A single product overwrites the current row, or row 0 when no cell is current. Several
    // products go into successive free rows. Example: three picked with two rows free fills two
    // rows, warns, and drops the third.
    if (products.size() == 1) {
        fillProductRow(qMax(0, m_grid->currentRow()), products.first());
    } else {
        for (const db::Row& product : products) {
            const int row = firstFreeRow();
            if (row < 0) {
                m_messenger.warning(QStringLiteral(
                    "当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。"));
                break;
            }
            fillProductRow(row, product);
        }
    }
    // Recalculated at the current cell once all rows are filled.
    recalc();
}

void BillEntryDialog::FillSpToGrid_SN(const QString& barcode)
{
    if (barcode.trimmed().isEmpty())
        return;
    QString warehouse;
    // Without a warehouse from productWarehouse, nothing is looked up.
    if (!productWarehouse(warehouse))
        return;
    // The target is fixed before the lookup. When firstFreeRow returns a negative value, qMax
    // sends a new product to row 0.
    const int target = qMax(0, firstFreeRow());
    db::Rows found;
    if (!guarded(m_messenger, sameBox(Notice::Box::Error),
                 [&] { found = BillProductLookup(m_session.connection()).byBarcode(warehouse, barcode); }))
        return;
    if (found.isEmpty()) {
        m_messenger.warning(QStringLiteral("系统找不到该商品条码，请确认商品资料中是否已录入该条码。"));
        return;
    }
    // When several products share the barcode, the picker opens preloaded with them. Cancelling
    // leaves the grid unchanged.
    if (found.size() > 1) {
        found = runProductPicker(warehouse, QString(), found);
        if (found.isEmpty())
            return;
    }
    const db::Row& product = found.first();
    BillLineCalc::Cells rows = cells();
    // A non-negative result means mergeScan changed the copied rows, which are written back. A
    // negative one means the product gets a new line at target.
    if (BillLineCalc::mergeScan(rows, productText(product, "SPCODE"), formats(), quantityColumn()) >= 0)
        setCells(rows);
    else
        fillProductRow(target, product);
}

db::Rows BillEntryDialog::runProductPicker(const QString& warehouse, const QString& key,
                                           const db::Rows& found)
{
    // With preset rows, the picker shows them. With only a key, it loads by the trimmed key. With
    // neither, it opens without a preset. An empty list comes back when ShowSpInfo returns false
    // or nothing was chosen.
    ProductPickerDialog picker(m_session, m_messenger, warehouse, this);
    picker.m_warehouse = warehouse;
    if (!found.isEmpty()) {
        picker.bIsSnScan = true;
        picker.setRows(found);
    } else if (!key.trimmed().isEmpty()) {
        picker.bIsSnScan = true;
        picker.load(key.trimmed());
    }
    if (!picker.ShowSpInfo(kindCode()) || !picker.m_chosen)
        return {};
    return picker.chosenRows();
}

void BillEntryDialog::selectProducts()
{
    if (m_mode == Mode::View)
        return;
    QString warehouse;
    if (!productWarehouse(warehouse))
        return;
    const db::Rows rows = runProductPicker(warehouse, QString(), {});
    if (rows.isEmpty())
        return;
    FillSpToGrid(rows);
    m_grid->setFocus();
    // After filling, the grid takes focus at the current row in the column focusColumnAfterPick
    // names.
    m_grid->setCurrentCell(qMax(0, m_grid->currentRow()), focusColumnAfterPick());
}

void BillEntryDialog::textSearch(const QString& text)
{
    QString warehouse;
    if (!productWarehouse(warehouse))
        return;
    // An exact code or barcode is taken at once; anything else (or a barcode several products share)
    // opens the picker.
    db::Rows exact;
    // Exactly one exact match is used without asking. With zero matches the picker loads by the
    // typed text, and with several it shows them (see runProductPicker).
    if (!guarded(m_messenger, {},
                 [&] { exact = BillProductLookup(m_session.connection()).byExactKey(warehouse, text); }))
        return;
    const db::Rows rows = exact.size() == 1 ? exact : runProductPicker(warehouse, text, exact);
    if (rows.isEmpty())
        return;
    FillSpToGrid(rows);
    m_grid->setFocus();
    m_grid->setCurrentCell(qMax(0, m_grid->currentRow()), focusColumnAfterPick());
}

void BillEntryDialog::scanEntered()
{
    FillSpToGrid_SN(edtSN->text());
    recalc();
    // The barcode is selected so the next scan replaces it, and focus returns here for the next
    // scan.
    edtSN->selectAll();
    edtSN->setFocus();
}

void BillEntryDialog::placeProductButton()
{
    const int column = m_grid->currentColumn();
    // The button shows only outside View mode, on column 1 or 2, with a current row.
    if (m_mode == Mode::View || (column != 1 && column != 2) || m_grid->currentRow() < 0) {
        btnSelectSP->hide();
        return;
    }
    const QRect cell = m_grid->visualRect(m_grid->currentIndex());
    // Sits in the current cell's bottom-right corner.
    btnSelectSP->move(cell.right() - btnSelectSP->width(), cell.bottom() - btnSelectSP->height());
    btnSelectSP->show();
    // The editor opens after the current cell changed; keep the button above it.
    QTimer::singleShot(0, btnSelectSP, [b = btnSelectSP] { b->raise(); });
}

void BillEntryDialog::FillCkInfo(QComboBox* box)
{
    // The current text is kept across the rebuild. QSignalBlocker stops clear, addItem and
    // setCurrentIndex from emitting activated or index changes while the list is refilled.
    const QString keep = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(kAddWarehouse);
    // Only warehouses marked in use are listed. On a store error the list holds only the sentinel.
    guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
        for (const Warehouse& w : WarehouseStore(m_session.connection()).list())
            if (w.inUse)
                box->addItem(w.name);
    });
    // findText gives -1 for a name no longer listed, which leaves no item selected. The saved text
    // is then put back as edit text.
    box->setCurrentIndex(box->findText(keep));
    box->setEditText(keep);
}

void BillEntryDialog::chooseEmployee()
{
    EmployeePickerDialog picker(m_session, m_messenger, this);
    // Cancelling leaves the handler unchanged.
    if (!picker.choose())
        return;
    if (const auto row = picker.chosen())
        edtEmp->setText(row->text(QStringLiteral("EMPNAME")).trimmed());
}

void BillEntryDialog::employeeClicked()
{
    if (m_mode != Mode::View)
        chooseEmployee();
}

void BillEntryDialog::dropDown(QComboBox* box)
{
    box->setFocus();
    box->showPopup();
}

// ---------------------------------------------------------------------------------------------------
// Keys

void BillEntryDialog::gridEnter()
{
    // On column 1 with text, Enter searches products by that text. Otherwise enterTarget decides:
    // -2 stops, a value of 0 or more moves within the row, and any other value goes to column 1 of
    // the next row, or saves when already on the last row.
    if (m_mode == Mode::View)
        return;
    const int row = m_grid->currentRow();
    const int column = m_grid->currentColumn();
    if (row < 0 || column < 0)
        return;
    if (column == 1 && !cellText(row, 1).trimmed().isEmpty()) {
        textSearch(cellText(row, 1));
        return;
    }
    const int target = enterTarget(column);
    if (target == -2)
        return;
    if (target >= 0) {
        m_grid->setCurrentCell(row, target);
        return;
    }
    if (row + 1 >= m_grid->rowCount()) {
        saveClicked();
        return;
    }
    m_grid->setCurrentCell(row + 1, 1);
}

bool BillEntryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Only key events the grid itself receives pass through here. Enter is consumed and handled by
    // gridEnter.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            gridEnter();
            return true;
        }
        // In a numeric column, printable keys other than digits, '.' and '-' are swallowed, so
        // typing cannot open the editor with a letter.
        if (isNumericColumn(m_grid->currentColumn()) && !key->text().isEmpty() &&
            key->text().at(0).isPrint()) {
            const QChar ch = key->text().at(0);
            if (!ch.isDigit() && ch != QLatin1Char('.') && ch != QLatin1Char('-'))
                return true;
        }
    }
    // Every key release recalculates at the current cell.
    if (watched == m_grid && event->type() == QEvent::KeyRelease)
        recalc();
    return QDialog::eventFilter(watched, event);
}

void BillEntryDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the field that has it, never to a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------------
// Modes

void BillEntryDialog::setStamp(bool audited)
{
    // Exactly one stamp is visible at any time.
    imgYes->setVisible(audited);
    imgNo->setVisible(!audited);
}

// Resets the form to a blank New bill dated today. The handler comes from BillDefaults using the
// session's defaultEmp; a lookup failure is reported and the reset continues.
bool BillEntryDialog::ClearBillInfo()
{
    setStamp(false);
    m_mode = Mode::New;
    dDate->setDate(QDate::currentDate());
    edtCode->clear();
    edtMyCode->clear();
    edtNote->clear();
    edtSN->clear();
    guarded(m_messenger, {}, [this] {
        edtEmp->setText(BillDefaults(m_session.connection()).handler(m_session.settings().defaultEmp));
    });
    clearKindFields();
    // Shrinks the grid back to kLineRows after a long bill was loaded. Always returns true.
    m_grid->setLineRows(kLineRows);
    BillLineCalc::Cells rows = cells();
    BillLineCalc::clearRows(rows);
    setCells(rows);
    return true;
}

void BillEntryDialog::prepareAdd()
{
    setWindowTitle(newTitle());
    ClearBillInfo();
    m_mode = Mode::New;
    btnSave->setEnabled(true);
    m_grid->setEnabled(true);
    btnAdd->setEnabled(false);
    // Reset after ClearBillInfo, because its setCells marked the lines as edited.
    m_linesEdited = false;
}

void BillEntryDialog::reject()
{
    // Counts as unsaved only when lines were edited, the dialog is outside View mode, the bill is
    // not yet saved (btnSave enabled), and the grid holds at least one line.
    const bool unsaved =
        m_linesEdited && m_mode != Mode::View && btnSave->isEnabled() && GetGridRowCount() > 0;
    if (unsaved) {
        // Answering yes saves; a save that did not happen leaves btnSave enabled and the dialog
        // open. Answering no asks again, and only a confirmed discard closes.
        if (m_messenger.question(BillEditor::kAskSaveOnClose)) {
            saveClicked();
            if (btnSave->isEnabled())
                return; // not saved (refused or failed): the bill stays open with its lines
        } else if (!m_messenger.question(BillEditor::kAskDiscardOnClose)) {
            return;
        }
    }
    QDialog::reject();
}

void BillEntryDialog::prepareEdit(const QString& billCode)
{
    setWindowTitle(editTitle());
    // loadBill throws NotFound for a missing bill, so EditRecord never reaches exec in that case.
    loadBill(billCode, false);
    // The stamp is shown as not audited whatever the loaded bill's audit state is.
    setStamp(false);
    m_mode = Mode::Edit;
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
    m_mmClean->setEnabled(false);
}

void BillEntryDialog::prepareView(const QString& billCode)
{
    setWindowTitle(viewTitle());
    loadBill(billCode, false);
    m_mode = Mode::View;
    // Disabling m_headerPanel turns off every header field at once. The line edits, totals
    // included, are then made read-only one by one.
    for (QWidget* w : {static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnSH),
                       static_cast<QWidget*>(btnAdd), static_cast<QWidget*>(btnSelectSP), m_headerPanel})
        w->setEnabled(false);
    btnSelectSP->hide();
    m_mmDel->setEnabled(false);
    m_mmClean->setEnabled(false);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->delegate()->setHighlightCurrentRow(false);
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->setReadOnly(true);
}

void BillEntryDialog::AddRecord()
{
    prepareAdd();
    // exec blocks until the dialog closes. The same holds for EditRecord and ViewRecord.
    exec();
}

void BillEntryDialog::EditRecord(const QString& billCode)
{
    prepareEdit(billCode);
    exec();
}

void BillEntryDialog::ViewRecord(const QString& billCode)
{
    prepareView(billCode);
    exec();
}

void BillEntryDialog::loadBill(const QString& billCode, bool copying)
{
    const std::optional<Bill> bill = BillStore(m_session.connection()).load(m_kind, billCode.trimmed());
    if (!bill)
        throw Error(BillStore::kNotFound, Error::Kind::NotFound);
    ClearBillInfo();
    const BillHeader& h = bill->header;
    // When copying, the code, custom code and date stay as ClearBillInfo left them (blank, blank
    // and today), so the copy becomes a new bill.
    if (!copying) {
        edtCode->setText(h.billCode);
        edtMyCode->setText(h.myBillCode);
        dDate->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    }
    edtEmp->setText(h.billMan);
    edtNote->setText(h.note);
    headerToForm(h, copying);
    QList<BillLine> lines = bill->lines;
    // A stable sort by sh, so lines with the same number keep their stored order.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const BillLine& a, const BillLine& b) { return a.sh < b.sh; });
    // A bill may hold more lines than the empty grid has rows (bills made elsewhere): every line shows.
    m_grid->setLineRows(std::max<int>(kLineRows, int(lines.size())));
    BillLineCalc::Cells rows = cells();
    int last = -1;
    for (int i = 0; i < lines.size() && i < rows.size(); ++i) {
        QStringList row = cellsFromLine(lines.at(i));
        while (row.size() < columnCount())
            row << QString();
        // Column 0 shows the stored line number, not the position. replaceLines numbers by
        // position instead.
        row[0] = QString::number(lines.at(i).sh);
        rows[i] = row;
        last = i;
    }
    // numberFrom is called with the last filled row only when at least one line was loaded.
    if (last >= 0)
        BillLineCalc::numberFrom(rows, last);
    setCells(rows);
    // The audit stamp is shown only for a loaded, not copied, bill whose isSh is set.
    setStamp(!copying && h.isSh);
    m_linesEdited = false;
}

void BillEntryDialog::replaceLines(const QList<BillLine>& lines)
{
    m_grid->setLineRows(std::max<int>(kLineRows, int(lines.size())));
    BillLineCalc::Cells rows = cells();
    BillLineCalc::clearRows(rows);
    for (int i = 0; i < lines.size() && i < rows.size(); ++i) {
        QStringList row = cellsFromLine(lines.at(i));
        while (row.size() < columnCount())
            row << QString();
        row[0] = QString::number(i + 1);
        rows[i] = row;
    }
    setCells(rows);
    // Row -1 and column -1 ask calculate for a pass not tied to any edited cell.
    recalcAt(-1, -1);
}

// ---------------------------------------------------------------------------------------------------
// Save and audit

Bill BillEntryDialog::billFromForm()
{
    Bill bill;
    bill.header.kind = m_kind;
    // Only an edited bill carries its code. A new bill's code comes back from BillEditor::save.
    if (m_mode == Mode::Edit)
        bill.header.billCode = edtCode->text().trimmed();
    bill.header.myBillCode = edtMyCode->text().trimmed();
    bill.header.date = dDate->date();
    bill.header.billMan = edtEmp->text().trimmed();
    bill.header.note = edtNote->text().trimmed();
    headerFromForm(bill.header);
    // A row becomes a line only when both column 1 and saveColumn are non-blank. lineFromCells can
    // throw Error, which confirmStock relies on.
    for (const QStringList& row : cells())
        if (!row.at(1).trimmed().isEmpty() && !row.at(saveColumn()).trimmed().isEmpty())
            bill.lines << lineFromCells(row);
    // The total boxes show the sums in their patterns; the header keeps the exact sums of the lines.
    if (m_kind != BillKind::StockCount) {
        BillHeader& h = bill.header;
        h.billQty = Decimal();
        h.billMoney = Decimal();
        for (const BillLine& l : bill.lines) {
            h.billQty += l.qty;
            h.billMoney += l.amount;
        }
        if (BillKindInfo::isBusiness(m_kind))
            h.ysMoney = h.billMoney - h.yhMoney;
    }
    return bill;
}

bool BillEntryDialog::headerAccepted()
{
    // Checks only the handler and the header fields, through a header-only bill. A headerFromForm
    // error shows as a warning with the prefix and refuses the save.
    Bill bill;
    bill.header.kind = m_kind;
    bill.header.billMan = edtEmp->text().trimmed();
    if (!guarded(m_messenger, sameBox(Notice::Box::Warning, QStringLiteral("提示：")),
                 [&] { headerFromForm(bill.header); }))
        return false;
    std::optional<BillEditor::Refusal> refusal;
    try {
        refusal = BillEditor(m_session.connection(), m_session.curUserName).checkEntry(bill.header);
    } catch (const Error&) {
        // Not a refusal (the database could not be asked): the save meets it again and reports it as a
        // failed save, the same rules being checked there.
        return true;
    }
    if (!refusal)
        return true;
    // A refusal shows its message, then moves to the field it names.
    m_messenger.warning(refusal->message);
    focusField(refusal->field);
    return false;
}

void BillEntryDialog::focusField(BillEditor::Field field)
{
    // Only the handler field has a focus action, which opens the employee picker.
    if (field == BillEditor::Field::Handler)
        chooseEmployee();
}

bool BillEntryDialog::saveBill()
{
    try {
        const QString code = BillEditor(m_session.connection(), m_session.curUserName).save(billFromForm());
        // The returned code goes into edtCode, which is what AuditBill and PrintBill read
        // afterwards.
        edtCode->setText(code);
        return true;
    } catch (const Error& e) {
        // Stays a catch: after the box the focus moves to the field the error names.
        m_messenger.warning(QStringLiteral("提示：") + e.message());
        focusField(BillEditor::fieldOf(e.field()));
        return false;
    }
}

bool BillEntryDialog::AuditBill(const QString& waitText)
{
    BillEditor::PostResult result;
    if (!guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
            // The wait window goes before any message about the audit shows, so it never stays behind one.
            WaitGuard wait(waitText);
            // The audit is keyed by the code in edtCode, so the bill must already be stored.
            result = BillEditor(m_session.connection(), m_session.curUserName)
                         .audit(m_kind, edtCode->text(), BillEditor::EntryPoint::EntryForm);
        }))
        return false;
    // Success is announced once, by the caller, in the words of where the audit came from.
    if (!result.ok) {
        showNotice(m_messenger, result.notice);
        return false;
    }
    // After a successful audit, btnSave and btnSH are both disabled, and m_changedData is set.
    setStamp(true);
    btnSave->setEnabled(false);
    btnSH->setEnabled(false);
    m_changedData = true;
    return true;
}

void BillEntryDialog::PrintBill()
{
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("打印出错，错误信息：")), [&] {
        // Prints the stored bill, read back by code, not the current form. An unsaved bill
        // therefore gets the not-found error.
        const QString code = edtCode->text().trimmed();
        BillListQuery query(m_session.connection(), m_kind);
        const std::optional<db::Row> header = query.headerRow(code);
        if (!header) {
            m_messenger.error(QStringLiteral("单据不存在，原因：没保存或已被删除。"));
            return;
        }
        const db::Rows lines = query.lines(code);
        TemplateManagerDialog manager(m_session, m_messenger, this);
        showPrintManager(manager, {*header}, lines);
    });
}

void BillEntryDialog::showPrintManager(TemplateManagerDialog& manager, const db::Rows& master,
                                       const db::Rows& detail)
{
    // The print kind for the bill kind is dereferenced without a check.
    manager.ShowReport(*print::PrintKinds::forBill(m_kind), master, detail);
}

void BillEntryDialog::saveClicked()
{
    // A save runs only while btnSave is enabled and CheckBillInfo passes.
    if (!btnSave->isEnabled() || !CheckBillInfo())
        return;
    bool saved = false;
    {
        // The braces end the wait window before any message box shows. saveBill has already warned
        // with the detail before kSaveFailed appears.
        WaitGuard wait(BillEditor::kSaving);
        if (m_mode != Mode::View)
            saved = saveBill();
    }
    if (!saved) {
        m_messenger.error(BillEditor::kSaveFailed);
        return;
    }
    // The bill is stored: whatever fails from here on is not a failed save.
    guarded(m_messenger, {}, [this] { afterSaved(); });
}

void BillEntryDialog::afterSaved()
{
    // The grid is locked after saving. btnAdd returns only in New mode, so an edited bill cannot
    // start a new one from here.
    btnSave->setEnabled(false);
    m_grid->setEnabled(false);
    btnSelectSP->hide();
    if (m_mode == Mode::New)
        btnAdd->setEnabled(true);
    m_saved = true;
    m_linesEdited = false;
    m_changedData = true;
    const Settings& s = m_session.settings();
    bool auditFailed = false;
    // btnSH's enabled state, which applyRights may have turned off, decides whether an audit is
    // offered. It is also kept for newClicked.
    m_auditAllowed = btnSH->isEnabled();
    switch (BillEditor::afterSave(m_auditAllowed, s.saveAndSh)) {
    case BillEditor::AfterSave::Done:
        m_messenger.information(BillEditor::kSaved);
        break;
    case BillEditor::AfterSave::AuditAtOnce:
        if (AuditBill(QStringLiteral("正在审核数据，请稍后...")))
            m_messenger.information(BillEditor::kSavedAndAudited);
        else
            auditFailed = true;
        break;
    case BillEditor::AfterSave::AskAudit:
        if (m_messenger.question(BillEditor::kAskAudit)) {
            if (AuditBill(QStringLiteral("正在审核数据，请稍后...")))
                m_messenger.information(BillEditor::kAuditedAfterSave);
            else
                auditFailed = true;
        }
        break;
    }
    if (auditFailed) {
        m_messenger.error(BillEditor::kAuditFailedAfterSave);
        return;
    }
    // Printing after the save happens only when savedPopPrint is 1, and is skipped when the audit
    // after the save failed.
    if (s.savedPopPrint == 1)
        printClicked();
}

void BillEntryDialog::auditClicked()
{
    // m_saved is set only by afterSaved, so a bill opened for editing must be saved in this dialog
    // before auditClicked will audit it.
    if (!m_saved) {
        m_messenger.warning(BillEditor::kNotSaved);
        return;
    }
    if (AuditBill(QStringLiteral("正在审核数据,请稍后..."))) {
        m_auditAllowed = true;
        if (m_mode == Mode::New)
            btnAdd->setEnabled(true);
        m_messenger.information(BillEditor::kAuditDone);
    } else {
        m_messenger.error(BillEditor::kAuditFailed);
    }
}

void BillEntryDialog::newClicked()
{
    m_saved = false;
    ClearBillInfo();
    btnAdd->setEnabled(false);
    btnSave->setEnabled(true);
    m_grid->setEnabled(true);
    // btnSH comes back as the last save found it, which keeps a rights restriction in force.
    btnSH->setEnabled(m_auditAllowed);
    m_linesEdited = false;
}

void BillEntryDialog::printClicked()
{
    PrintBill();
}

// ---------------------------------------------------------------------------------------------------
// Row commands

void BillEntryDialog::deleteRowClicked()
{
    if (m_mode == Mode::View || !m_mmDel->isEnabled())
        return;
    // The question comes before the current-row check, so with no current row the user is asked
    // and then nothing happens.
    if (!m_messenger.question(QStringLiteral("是否要删除选中的信息行？删除后不能恢复。")))
        return;
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    // Removing a row shortens the grid, and the recalculation runs at the new current cell.
    guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("删除失败：")), [&] {
        m_grid->removeRow(row);
        recalc();
    });
}

void BillEntryDialog::clearGridClicked()
{
    // Clears the cells but keeps the row count.
    if (!m_mmClean->isEnabled() || !m_messenger.question(QStringLiteral("确定要清除表格中的数据吗？")))
        return;
    BillLineCalc::Cells rows = cells();
    BillLineCalc::clearRows(rows);
    setCells(rows);
    recalc();
}

void BillEntryDialog::copyGridClicked()
{
    QStringList lines;
    QString title;
    // Column 0 (the line number) is left out, and hidden columns are included. Every cell, the
    // last one too, is followed by a tab.
    for (int c = 1; c < columnCount(); ++c) {
        const QTableWidgetItem* header = m_grid->horizontalHeaderItem(c);
        title += (header ? header->text() : QString()) + QLatin1Char('\t');
    }
    lines << title;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        // Only rows with a non-blank column 1 are copied, under one title line.
        if (cellText(r, 1).trimmed().isEmpty())
            continue;
        QString line;
        for (int c = 1; c < columnCount(); ++c)
            line += cellText(r, c) + QLatin1Char('\t');
        lines << line;
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void BillEntryDialog::columnSetClicked()
{
    BillColumnsDialog dialog(m_messenger, m_grid, this);
    dialog.ShowMe();
}

// ---------------------------------------------------------------------------------------------------
// Stock sufficiency

bool BillEntryDialog::confirmStock()
{
    // The stock check runs only when iStockTip is 1. Any other value accepts at once.
    if (m_session.settings().iStockTip != 1)
        return true;
    std::optional<Bill> bill;
    try {
        bill = billFromForm();
    } catch (const Error&) {
        return true; // an unreadable number is the save's to report, with its cell
    }
    QStringList shortages;
    // A failed shortage lookup blocks the save. Each short product code gets its own question, and
    // the first 'no' stops.
    if (!guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
            shortages = BillEditor(m_session.connection(), m_session.curUserName).shortages(*bill);
        }))
        return false;
    for (const QString& code : shortages)
        if (!m_messenger.question(BillEditor::shortageQuestion(code)))
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Form size, rights

QString BillEntryDialog::formInfoFile() const
{
    // One ini per dialog objectName under GridDB in the program folder. SaveFormInfo skips a
    // dialog with no objectName.
    return m_session.programFolder() + QStringLiteral("GridDB/") + objectName() + QStringLiteral(".ini");
}

void BillEntryDialog::SaveFormInfo()
{
    if (objectName().isEmpty())
        return;
    try {
        QDir().mkpath(m_session.programFolder() + QStringLiteral("GridDB"));
        IniFile ini;
        ini.load(formInfoFile());
        // The keys are "x" and "Y" as written, and GetFormInfo must read them with the same
        // spelling.
        ini.setValue(QStringLiteral("FormXY"), QStringLiteral("x"), QString::number(width()));
        ini.setValue(QStringLiteral("FormXY"), QStringLiteral("Y"), QString::number(height()));
        // Columns from 1 on are stored by index, with -1 for a hidden column.
        for (int c = 1; c < columnCount(); ++c)
            ini.setValue(QStringLiteral("FormGrid"), QString::number(c),
                         QString::number(m_grid->isColumnHidden(c) ? -1 : m_grid->columnWidth(c)));
        ini.save();
    } catch (const Error&) {
        // The layout is a convenience; a read-only program folder must not stop the dialog closing.
    }
}

void BillEntryDialog::GetFormInfo()
{
    IniFile ini;
    // Without a file, the default size and the default width for every titled column apply.
    const bool found = ini.load(formInfoFile());
    resize(found ? ini.intValue(QStringLiteral("FormXY"), QStringLiteral("x"), kDefaultWidth) : kDefaultWidth,
           found ? ini.intValue(QStringLiteral("FormXY"), QStringLiteral("Y"), kDefaultHeight)
                 : kDefaultHeight);
    for (int c = 1; c < columnCount(); ++c) {
        const QTableWidgetItem* header = m_grid->horizontalHeaderItem(c);
        // A column with no title stays hidden whatever the ini says, so a kind's hidden columns
        // cannot be brought back through it.
        if (!header || header->text().isEmpty()) {
            m_grid->setColumnHidden(c, true);
            continue;
        }
        const int width =
            found ? ini.intValue(QStringLiteral("FormGrid"), QString::number(c), kDefaultColumnWidth)
                  : kDefaultColumnWidth;
        // A stored -1 hides the column. Any other stored value becomes its width.
        m_grid->setColumnHidden(c, width < 0);
        if (width >= 0)
            m_grid->setColumnWidth(c, width);
    }
}

void BillEntryDialog::applyRights()
{
    // Object names are lower-cased before the lookup, so the set's entries must be lower-case to
    // match. Rights only disable; nothing here enables.
    const QSet<QString> off = m_session.rights.disabledControls(BillKindInfo::of(m_kind).moduleName);
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && off.contains(w->objectName().toLower()))
            w->setEnabled(false);
    for (QAction* a : findChildren<QAction*>())
        if (!a->objectName().isEmpty() && off.contains(a->objectName().toLower()))
            a->setEnabled(false);
}

QString BillEntryDialog::lineField(int column) const
{
    static const QStringList product{QString(), "SPCODE", "SPNAME",   "SPKG",
                                     "SPDW",    "SPSN",   "SPPINPAI", "SPCOLOR"};
    // Only columns 1 to 7 map to product fields. Column 0 and kind columns get an empty field, so
    // they keep their captions.
    return column < product.size() ? product.at(column) : QString();
}

void BillEntryDialog::takeListCaptions()
{
    // Captions come from an open list page of the same kind. Without one, the dialog keeps its own
    // captions.
    const BillListPage* list =
        FormUtil::openPage<BillListPage>([this](const BillListPage& page) { return page.kind() == m_kind; });
    if (!list)
        return;
    auto caption = [](const GridView* grid, const QString& field) {
        const int column = grid->model()->columnOfField(field);
        return column < 0 ? QString()
                          : grid->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    };
    // The header controls and the list columns they show.
    static const QList<std::pair<const char*, const char*>> header{
        {"edtCode", "BILLCODE"},   {"edtMyCode", "MYBILLCODE"},   {"dDate", "DDATE"},
        {"edtEmp", "BILLMAN"},     {"edtNote", "BILLNOTE"},       {"edtCustom", "CUSNAME"},
        {"edtAddr", "CUSADDR"},    {"edtPhone", "CUSPHONE"},      {"edtMan", "CUSMAN"},
        {"edtShType", "SHTYPE"},   {"edtMoneyType", "MONEYTYPE"}, {"cbbStock", "CKNAME"},
        {"cbbOutStock", "OUTCK"},  {"cbbInStock", "INCK"},        {"edtDBillCode", "DBILLCODE"},
        {"edtFPCode", "FPCODE"},   {"edtSumQty", "BILLQTY"},      {"edtSumMoney", "BILLMONEY"},
        {"edtYhMoney", "YHMONEY"}, {"edtYsMoney", "YSMONEY"},     {"edtGetedMoney", "GETEDMONEY"}};
    // Each control's lb_ label takes the list's caption when both the label and a non-empty
    // caption exist. Controls this kind never created have no label and are skipped.
    for (const auto& [control, field] : header) {
        auto* label = findChild<QLabel*>(QStringLiteral("lb_") + QLatin1String(control));
        const QString text = caption(list->grid(), QLatin1String(field)).trimmed();
        if (label && !text.isEmpty())
            label->setText(text);
    }
    for (int c = 1; c < columnCount(); ++c) {
        const QString field = lineField(c);
        const QString text = field.isEmpty() ? QString() : caption(list->detailGrid(), field).trimmed();
        // Only non-empty captions replace grid titles, so GetFormInfo's earlier hide decision,
        // which rests on an empty title, is not undone.
        if (!text.isEmpty() && m_grid->horizontalHeaderItem(c))
            m_grid->horizontalHeaderItem(c)->setText(text);
    }
}

void BillEntryDialog::showEvent(QShowEvent* event)
{
    // Runs once per dialog, on the first show. Size and widths come first, then rights, then
    // captions.
    if (!m_formInfoRead) {
        m_formInfoRead = true;
        GetFormInfo();
        applyRights();
        takeListCaptions();
    }
    QDialog::showEvent(event);
}

void BillEntryDialog::done(int result)
{
    // QDialog::reject also ends in done, so the layout is stored and the keypad hidden on every
    // way out.
    SaveFormInfo();
    m_keypad->hide();
    QDialog::done(result);
}

} // namespace qv

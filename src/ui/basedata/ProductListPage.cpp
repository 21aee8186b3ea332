/*
 * Shows the product list and handles its edits. The constructor sets the grid columns and adds
 * controls to the inherited search bar: a barcode-label button, a "hide stopped products" box and
 * batch-selection controls. It also turns the print button into import and fills the "more" menu
 * with quick-code generation and five batch changes. Deletes and batch changes act on the ticked
 * rows when batch selection is on, or else on the current row or every row of the page, through
 * ProductStore inside guarded(). The hide-stopped choice is saved to settings, read back on first
 * show and forced into every refresh filter.
 */
#include "ui/basedata/ProductListPage.h"

#include "ui/printing/BarcodeLabelDialog.h"

#include "core/Decimal.h"
#include "core/Error.h"
#include "core/Messenger.h"
#include "services/basedata/ProductStore.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/basedata/ClassDialog.h"
#include "ui/basedata/ProductDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/NotBuiltDialog.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/import/ImportWindow.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace qv {

namespace {

// Column order here is the grid order. The state column is a flag column on SPSTATE with the two
// captions 启用 and 停用. The stock limits use the Quantity kind and the two preset prices use the
// Price kind; the last argument, where given, is the width.
QList<GridColumn> productColumns()
{
    using K = GridColumn::Kind;
    GridColumn state = GridColumn::flag("SPSTATE", QStringLiteral("状态"), QStringLiteral("启用"),
                                        QStringLiteral("停用"), 60);
    return {GridColumn::of("SPCODE", QStringLiteral("商品编码")),
            GridColumn::of("SPNAME", QStringLiteral("商品名称"), K::Text, 160),
            GridColumn::of("SPPINPAI", QStringLiteral("品牌名称")),
            GridColumn::of("SPCOLOR", QStringLiteral("商品颜色")),
            GridColumn::of("SPKG", QStringLiteral("规格型号")),
            GridColumn::of("SPSN", QStringLiteral("条形码")),
            GridColumn::of("SPDW", QStringLiteral("计量单位"), K::Text, 70),
            GridColumn::of("SPNOTE", QStringLiteral("备注说明")),
            GridColumn::of("INPUTDATE", QStringLiteral("录入时间"), K::Text, 140),
            GridColumn::of("LASTDATE", QStringLiteral("最后修改时间"), K::Text, 140),
            GridColumn::of("OPERMAN", QStringLiteral("操作员"), K::Text, 70),
            state,
            GridColumn::of("IMCODE", QStringLiteral("拼音简码")),
            GridColumn::of("SPLOW", QStringLiteral("库存下限"), K::Quantity, 80),
            GridColumn::of("SPHI", QStringLiteral("库存上限"), K::Quantity, 80),
            GridColumn::of("SPINPRICE", QStringLiteral("预设入库价"), K::Price, 90),
            GridColumn::of("SPOUTPRICE", QStringLiteral("预设出库价"), K::Price, 90)};
}

// The class id of a class reference "ID)name"; nullopt when there is none.
std::optional<qint64> classIdOf(const QString& reference)
{
    // Only the text before the first ')' is read. For example, "12)Shoes" gives cut 2 and id 12.
    // An empty string (a cancelled class dialog) gives cut -1, ")x" gives cut 0, and "ab)x" fails
    // toLongLong; all three give nullopt.
    const qsizetype cut = reference.indexOf(QLatin1Char(')'));
    if (cut <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 id = reference.left(cut).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

ProductListPage::ProductListPage(Session& session, Messenger& messenger, QWidget* parent)
    : SearchableListPage(session, messenger, parent)
{
    setSource(BaseDataQuery::source(ProductStore::listTable()));
    setObjectName(QStringLiteral("frmZlSp"));
    setWindowTitle(QStringLiteral("商品资料管理"));
    grid()->model()->setColumns(productColumns());
    grid()->model()->setStateField(QStringLiteral("SPSTATE"));
    // Switches on the product class tree for this page.
    enableClassTree(ClassTreeService::Tree::Product, QStringLiteral("刷新商品类别"), QStringLiteral("N20"));

    // The search bar gets the label printer, the state filter and batch selection.
    auto* bar = findChild<QFrame*>(QStringLiteral("pnlSearch"));
    // The new widgets go into the search bar's horizontal row.
    auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
    auto* printBarCode = new QPushButton(QStringLiteral("打印标签条码"), bar);
    printBarCode->setObjectName(QStringLiteral("btnPrintBarCode"));
    printBarCode->setCursor(Qt::PointingHandCursor);
    printBarCode->setAutoDefault(false);
    m_btnState = new QCheckBox(QStringLiteral("不显示已停用商品"), bar);
    m_btnState->setObjectName(QStringLiteral("btnState"));
    m_checkBox1 = new QCheckBox(QStringLiteral("批量选择"), bar);
    m_checkBox1->setObjectName(QStringLiteral("CheckBox1"));
    m_rbAll = new QRadioButton(QStringLiteral("全选"), bar);
    m_rbAll->setObjectName(QStringLiteral("RadioButton1"));
    m_rbClear = new QRadioButton(QStringLiteral("全清"), bar);
    m_rbClear->setObjectName(QStringLiteral("RadioButton2"));
    // The two radio buttons stay hidden until batch selection is switched on; batchToggled shows
    // and hides them.
    m_rbAll->hide();
    m_rbClear->hide();
    // Inserting at count-1 keeps the closing stretch last. Incrementing at after each insert keeps
    // the five widgets in the listed order.
    int at = row->count() - 1; // before the closing stretch
    for (QWidget* w :
         std::initializer_list<QWidget*>{printBarCode, m_btnState, m_checkBox1, m_rbAll, m_rbClear})
        row->insertWidget(at++, w);
    connect(printBarCode, &QPushButton::clicked, this, &ProductListPage::openBarcodePrinter);
    connect(m_btnState, &QCheckBox::clicked, this, &ProductListPage::stateClicked);
    connect(m_checkBox1, &QCheckBox::toggled, this, &ProductListPage::batchToggled);
    // These tick or clear every row of the model, so they only matter while rows are checkable.
    connect(m_rbAll, &QRadioButton::clicked, this, [this] { grid()->model()->setAllChecked(true); });
    connect(m_rbClear, &QRadioButton::clicked, this, [this] { grid()->model()->setAllChecked(false); });

    // "打印" becomes the import.
    QToolButton* print = button(QStringLiteral("btnPrint"));
    // The print toolbar button is reused for import, because PrintRecord does nothing on this
    // page; it is enabled and shown explicitly.
    print->setText(QStringLiteral("导入"));
    print->setEnabled(true);
    print->show();
    connect(print, &QToolButton::clicked, this, &ProductListPage::importClicked);
    connect(button(QStringLiteral("btnClass")), &QToolButton::clicked, this,
            &ProductListPage::classOperations);

    auto* more = findChild<QMenu*>(QStringLiteral("MoreMenu"));
    QAction* n9 = more->addAction(QStringLiteral("生成拼音简码"));
    n9->setObjectName(QStringLiteral("N9"));
    connect(n9, &QAction::triggered, this, &ProductListPage::makeQuickCodes);
    QMenu* n10 = more->addMenu(QStringLiteral("批量操作"));
    n10->setObjectName(QStringLiteral("N10"));
    n10->menuAction()->setObjectName(QStringLiteral("N10"));
    // Each entry gives an action's object name, caption and batch change. The lambda captures
    // `what` by value, so each action runs its own change.
    const QList<std::tuple<const char*, QString, Batch>> entries = {
        {"N11", QStringLiteral("批量停用当前表格中的商品"), Batch::Stop},
        {"N15", QStringLiteral("批量启用当前表格中的商品"), Batch::Start},
        {"N16", QStringLiteral("批量设置当前表格的商品上限"), Batch::High},
        {"N17", QStringLiteral("批量设置当前表格的商品下限"), Batch::Low},
        {"N18", QStringLiteral("批量设置当前表格的商品分类"), Batch::Class}};
    for (const auto& [name, caption, what] : entries) {
        QAction* a = n10->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, w = what] { runBatch(w); });
    }
}

void ProductListPage::firstShow()
{
    // The box is restored from the saved setting before the base first show runs, so the state
    // filter is already in place by then.
    m_btnState->setChecked(session().settings().spState == 1);
    SearchableListPage::firstShow();
}

void ProductListPage::FillComboBoxField()
{
    addSearchField(QStringLiteral("SpCode"), QStringLiteral("商品编码"));
    addSearchField(QStringLiteral("SpName"), QStringLiteral("商品名称"));
    addSearchField(QStringLiteral("SpKg"), QStringLiteral("规格型号"));
    addSearchField(QStringLiteral("SpDW"), QStringLiteral("单位"));
    addSearchField(QStringLiteral("SpPinPai"), QStringLiteral("品牌名称"));
    addSearchField(QStringLiteral("SpColor"), QStringLiteral("颜色"));
    addSearchField(QStringLiteral("SpSn"), QStringLiteral("条形码"));
    addSearchField(QStringLiteral("SpNote"), QStringLiteral("备注说明"));
    addSearchField(QStringLiteral("IMCode"), QStringLiteral("拼音简码"), true);
}

void ProductListPage::RefreshRecord(const ListFilter& filter)
{
    ListFilter shown = filter;
    // onlyInUse always comes from the box, overriding whatever the caller's filter held.
    shown.onlyInUse = m_btnState->isChecked();
    SearchableListPage::RefreshRecord(shown);
}

void ProductListPage::stateClicked()
{
    const bool on = m_btnState->isChecked();
    // A failed write of SpState is reported in an error box. The in-memory setting below is still
    // updated and the list refreshed either way.
    guarded(messenger(), sameBox(Notice::Box::Error), [&] {
        Settings::writeValue(session().programFolder(), QStringLiteral("SysSet"), QStringLiteral("SpState"),
                             on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    session().settings().spState = on ? 1 : 0;
    refreshSafely({});
}

bool ProductListPage::batchMode() const
{
    return m_checkBox1->isChecked();
}

void ProductListPage::batchToggled(bool on)
{
    // Batch mode makes rows tickable and allows extended selection; leaving it returns to single
    // selection.
    grid()->model()->setCheckable(on);
    grid()->table()->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                         : QAbstractItemView::SingleSelection);
    m_rbAll->setVisible(on);
    m_rbClear->setVisible(on);
    // The hint is shown only when batch mode is switched on, not when it is switched off.
    if (on)
        messenger().information(kBatchHint);
}

QStringList ProductListPage::checkedCodes() const
{
    QStringList codes;
    const GridModel* model = grid()->model();
    // Codes follow the order of checkedRows() and are trimmed the same way as pageCodes().
    for (int r : model->checkedRows())
        codes << model->row(r).text(QStringLiteral("SPCODE")).trimmed();
    return codes;
}

QStringList ProductListPage::pageCodes() const
{
    QStringList codes;
    for (const db::Row& r : grid()->model()->rows())
        codes << r.text(QStringLiteral("SPCODE")).trimmed();
    return codes;
}

void ProductListPage::AddRecord()
{
    openDialog(true);
}

void ProductListPage::EditRecord()
{
    // The dialog opens only when currentRowOrWarn returns true.
    if (currentRowOrWarn(kEmpty))
        openDialog(false);
}

void ProductListPage::openDialog(bool adding)
{
    // The dialog is keyed on SPCODE.
    openEditDialog<ProductDialog>(this, adding, QStringLiteral("SPCODE"));
}

void ProductListPage::refreshAfterChange()
{
    // Errors while reopening the query are reported in an error box and not passed on.
    guarded(messenger(), sameBox(Notice::Box::Error), [&] { reopenQuery(); });
}

void ProductListPage::DelRecord()
{
    if (!isQueryOpen() || rowCount() == 0) {
        messenger().warning(kEmpty);
        return;
    }
    ProductStore store(session().connection());
    // Single-row path: the use check runs before the confirmation, so a product in use is refused
    // without asking. After removal only the current row is dropped from the grid; there is no
    // requery.
    if (!batchMode()) {
        const std::optional<db::Row> row = currentRow();
        if (!row) {
            messenger().warning(kEmpty);
            return;
        }
        const QString code = row->text(QStringLiteral("SPCODE")).trimmed();
        guarded(messenger(), sameBox(Notice::Box::Error, QStringLiteral("删除失败。错误信息：")), [&] {
            if (store.isInUse({code})) {
                messenger().warning(ProductStore::kInUse);
                return;
            }
            if (!messenger().question(kDeleteQuestion))
                return;
            store.remove(code);
            removeCurrentRow();
        });
        return;
    }
    // Batch path: one confirmation covers every ticked code. removeMany handles them together, and
    // no use check is made on this side.
    const QStringList codes = checkedCodes();
    if (codes.isEmpty()) {
        messenger().information(kChooseToDelete);
        return;
    }
    if (!messenger().question(kDeleteQuestion))
        return;
    if (!guarded(messenger(),
                 {{Notice::Box::Information}, {Notice::Box::Error, QStringLiteral("删除失败。错误信息：")}},
                 [&] { store.removeMany(codes); }))
        return;
    // On success the whole query is reopened rather than removing the rows one by one.
    refreshAfterChange();
}

void ProductListPage::runBatch(Batch what)
{
    if (!isQueryOpen() || rowCount() == 0) {
        messenger().warning(kEmpty);
        return;
    }
    const bool batch = batchMode();
    // In batch mode the change applies to the ticked rows; otherwise it applies to every row of
    // the page shown.
    const QStringList codes = batch ? checkedCodes() : pageCodes();
    if (batch && codes.isEmpty()) {
        messenger().information(kChooseToChange);
        return;
    }
    Decimal number;
    qint64 classId = 0;
    if (what == Batch::High || what == Batch::Low) {
        // For the limits, the page question is asked even in batch mode, where the batch question
        // follows as well.
        if (!messenger().question(kPageQuestion))
            return;
        QString typed;
        const QString prompt = what == Batch::High ? QStringLiteral("请输入一个库存上限数值：")
                                                   : QStringLiteral("请输入一个库存下限数值：");
        // A cancelled input box and unparsable text both give nullopt and the kBadNumber error.
        // For example, typing "12.5" sets the limit to 12.5 for every code.
        const std::optional<Decimal> value =
            messenger().input(QStringLiteral("请输入一个数值"), prompt, typed) ? Decimal::tryParse(typed)
                                                                               : std::nullopt;
        if (!value) {
            messenger().error(kBadNumber);
            return;
        }
        number = *value;
    } else if (what == Batch::Class) {
        // Closing the class dialog without a choice gives an empty string, so classIdOf returns
        // nullopt and the batch stops silently.
        const std::optional<qint64> id = classIdOf(pickClass(false));
        if (!id)
            return;
        classId = *id;
        if (!batch && !messenger().question(kPageClassQuestion))
            return;
    } else if (!batch && !messenger().question(kPageQuestion)) {
        return;
    }
    if (batch && !messenger().question(kBatchQuestion))
        return;

    ProductStore store(session().connection());
    // Batch failures go to an error box prefixed 修改失败; whole-page failures go to an information
    // box prefixed 错误:.
    const ErrorBoxes boxes = batch ? sameBox(Notice::Box::Error, QStringLiteral("修改失败。错误信息："))
                                   : sameBox(Notice::Box::Information, QStringLiteral("错误:"));
    if (!guarded(messenger(), boxes, [&] {
            switch (what) {
            case Batch::Stop:
            case Batch::Start:
                // Stop and Start share one call; only Start passes true.
                store.setInUse(codes, what == Batch::Start);
                break;
            case Batch::High:
                store.setHigh(codes, number);
                break;
            case Batch::Low:
                store.setLow(codes, number);
                break;
            case Batch::Class:
                store.setClass(codes, classId);
                break;
            }
        }))
        return;
    refreshAfterChange();
    // After a whole-page change the first row is selected again, provided the reopened query has
    // rows.
    if (batch) {
        messenger().information(QStringLiteral("修改成功"));
    } else {
        messenger().information(QStringLiteral("已设置成功"));
        if (rowCount() > 0)
            grid()->table()->selectRow(0);
    }
}

void ProductListPage::makeQuickCodes()
{
    if (!isQueryOpen() || rowCount() == 0) {
        messenger().warning(kEmpty);
        return;
    }
    if (!guarded(messenger(), sameBox(Notice::Box::Information, QStringLiteral("错误:")), [&] {
            // Quick codes are regenerated only for the codes on the page shown. The requery runs
            // inside the same guard, so a failure of either step stops the success message.
            ProductStore(session().connection()).regenerateQuickCodes(pageCodes());
            reopenQuery();
        }))
        return;
    messenger().information(QStringLiteral("生成拼音简码成功"));
}

// The maintain flag is not used here; both callers get the same ZlSpClass dialog, and the result
// is whatever ShowMe returns.
QString ProductListPage::pickClass(bool /*maintain*/)
{
    ClassDialog dialog(session(), messenger(), this);
    return dialog.ShowMe(QStringLiteral("ZlSpClass"));
}

void ProductListPage::classOperations()
{
    // The choice is discarded. The class tree is reloaded so that class changes made in the dialog
    // appear.
    pickClass(true);
    reloadClassTree();
}

void ProductListPage::openImport()
{
    // The import window runs modally; the caller refreshes the list afterwards.
    ImportWindow window(ImportKind::Products, session(), messenger(), this);
    window.exec();
}

void ProductListPage::openBarcodePrinter()
{
    BarcodeLabelDialog dialog(session(), messenger(), this);
    dialog.exec();
}

void ProductListPage::importClicked()
{
    openImport();
    // The refresh runs after the import window closes, whatever happened inside it.
    refreshSafely({});
}

} // namespace qv

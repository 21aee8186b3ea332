/*
 * Builds the stock-view window: a product class tree on the left, a search bar across the top, and
 * the inherited grid, plus a tip menu and extra entries in the more menu. Every load starts from
 * baseFilter, which reads the session settings, then adds class ids, the warehouse text or the
 * chosen search field before runReport fills the grid. The row delegate asks isRowRed on each
 * paint, so typing in edtQty only repaints and never reloads. The correction actions take keys
 * from the current row or from all page rows, confirm with the user, call StockMaintenance and
 * leave reloading to the refresh button.
 */
#include "ui/reports/StockViewPage.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/basedata/WarehouseStore.h"
#include "services/reports/StockViewReport.h"
#include "services/session/Session.h"
#include "services/session/Settings.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"
#include "ui/reports/StockWarningDialog.h"
#include "ui/widgets/ClassTreeView.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"
#include "ui/widgets/PopupComboBox.h"

#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Grey text for disabled products (the model's state field), red for enabled rows below the typed number.
class StockRowDelegate : public QStyledItemDelegate
{
public:
    StockRowDelegate(const StockViewPage* page, QObject* parent) : QStyledItemDelegate(parent), m_page(page) {}

protected:
    // Only the red case is decided here; the grey text of disabled products comes from the model
    // through the state field set in the constructor.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_page->isRowRed(index.row()))
            option->palette.setColor(QPalette::Text, Qt::red);
    }

private:
    const StockViewPage* m_page;
};

// A 14×14 colour square with a grey border, used as a legend entry beside its caption in the
// search bar.
QLabel* swatch(QWidget* parent, const QString& name, const QColor& colour)
{
    auto* s = new QLabel(parent);
    s->setObjectName(name);
    s->setFixedSize(14, 14);
    s->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #808080;").arg(colour.name()));
    return s;
}

} // namespace

// The order matters: the search bar must exist before fillFields fills m_cbbField, and column
// captions are set before restoreGridLayout. The tree reload comes last because it fires
// classChosen, which reads m_cbbStock in loadClass.
StockViewPage::StockViewPage(Session& session, Messenger& messenger, const ReportDefinition& report, QWidget* parent)
    : QueryPage(session, messenger, report, parent)
{
    m_tree = new ClassTreeView(ClassTreeService::Tree::Product, QStringLiteral("刷新类别"),
                               QStringLiteral("N14"), this);
    m_tree->setObjectName(QStringLiteral("tvSpClass"));
    m_tree->setFixedWidth(220);
    m_tree->setStyleSheet(QStringLiteral("QTreeWidget::item:selected { color: red; }"));
    arrangeBands(m_tree, buildSearchBar());
    buildMenus();
    m_tipPanel = buildTipPanel();
    grid()->model()->setStateField(QStringLiteral("SPSTATE"));
    grid()->table()->setItemDelegate(new StockRowDelegate(this, grid()->table()));
    // Errors thrown while loading are reported through the messenger by guarded instead of
    // escaping the slot.
    connect(m_tree, &ClassTreeView::classChosen, this, [this](const QList<qint64>& ids) {
        guarded(this->messenger(), {}, [&] { loadClass(ids); });
    });
    connect(m_tree, &ClassTreeView::reloadRequested, this,
            [this] { m_tree->reload(this->session().connection(), this->messenger()); });
    // A failure here is swallowed so the window still opens; the field box may then stay empty.
    try {
        fillFields();
    } catch (const Error&) {
        // the field list falls back to its default captions
    }
    grid()->model()->applyCaptions(session.fieldCaptions(), {QStringLiteral("ZLSPINFO"), std::nullopt, std::nullopt});
    // columnOfField returns a negative index when the grid has no CKNAME column; the warehouse
    // column's caption is then left alone. Otherwise it is taken from the ZLCKINFO captions.
    const int ck = grid()->model()->columnOfField(QStringLiteral("CKNAME"));
    if (ck >= 0) {
        QList<GridColumn> columns = grid()->model()->columns();
        columns[ck].caption = session.fieldCaptions()
                                  .onlyOne(QStringLiteral("仓库名称"), {QStringLiteral("ZLCKINFO"), std::nullopt,
                                                                       QStringLiteral("CKNAME")})
                                  .trimmed();
        grid()->model()->setColumns(columns);
    }
    restoreGridLayout();
    // Filling the tree selects the root, which loads every record of the chosen warehouse.
    m_tree->reload(session.connection(), messenger);
}

QWidget* StockViewPage::buildSearchBar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("pnlSearch"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto* box = new QHBoxLayout(bar);
    box->setContentsMargins(6, 4, 6, 4);
    auto* label2 = new QLabel(QStringLiteral("按仓库查"), bar);
    label2->setObjectName(QStringLiteral("Label2"));
    m_cbbStock = new PopupComboBox(bar);
    m_cbbStock->setObjectName(QStringLiteral("cbbStock"));
    m_cbbStock->setTypingRefused(true);
    m_cbbStock->setMinimumWidth(110);
    // The warehouse list is reloaded each time the popup opens. The signal blocker keeps clear()
    // and addItem() from emitting change signals, and the previous text is restored: if it is no
    // longer in the list, findText gives -1 and the text is put back as edit text.
    connect(m_cbbStock, &PopupComboBox::aboutToShowPopup, this, [this] {
        guarded(messenger(), {}, [this] {
            const QString text = m_cbbStock->currentText();
            QSignalBlocker block(m_cbbStock);
            m_cbbStock->clear();
            for (const Warehouse& w : WarehouseStore(session().connection()).list())
                m_cbbStock->addItem(w.name);
            m_cbbStock->setCurrentIndex(m_cbbStock->findText(text));
            if (m_cbbStock->currentIndex() < 0)
                m_cbbStock->setEditText(text);
        });
    });
    // activated fires only on a user choice, so refilling the list in the popup handler never
    // starts a load.
    connect(m_cbbStock, &QComboBox::activated, this, [this] { guarded(messenger(), {}, [this] { loadWarehouse(); }); });
    auto* label1 = new QLabel(QStringLiteral("查询字段 "), bar);
    label1->setObjectName(QStringLiteral("Label1"));
    m_cbbField = new PopupComboBox(bar);
    m_cbbField->setObjectName(QStringLiteral("cbbField"));
    m_cbbField->setTypingRefused(true);
    m_cbbField->setMinimumWidth(100);
    auto* keyLabel = new QLabel(QStringLiteral("查询内容"), bar);
    m_edtKey = new QLineEdit(bar);
    m_edtKey->setObjectName(QStringLiteral("edtKey"));
    m_cbxLike = new QCheckBox(QStringLiteral("精确查询"), bar);
    m_cbxLike->setObjectName(QStringLiteral("cbxLike"));
    auto* searchButton = new QPushButton(QStringLiteral("查询(&S)"), bar);
    searchButton->setObjectName(QStringLiteral("btnSearch"));
    connect(searchButton, &QPushButton::clicked, this, [this] { guarded(messenger(), {}, [this] { search(); }); });
    // Enter in the key box runs the same guarded search as the button.
    connect(m_edtKey, &QLineEdit::returnPressed, searchButton, &QPushButton::click);
    box->addWidget(label2);
    box->addWidget(m_cbbStock);
    box->addWidget(label1);
    box->addWidget(m_cbbField);
    box->addWidget(keyLabel);
    box->addWidget(m_edtKey, 1);
    box->addWidget(m_cbxLike);
    box->addWidget(searchButton);
    box->addSpacing(12);
    box->addWidget(swatch(bar, QStringLiteral("Panel2"), Qt::black));
    box->addWidget(new QLabel(QStringLiteral("正常"), bar));
    box->addWidget(swatch(bar, QStringLiteral("Panel3"), QColor(192, 192, 192)));
    box->addWidget(new QLabel(QStringLiteral("停用"), bar));
    box->addWidget(swatch(bar, QStringLiteral("Panel4"), Qt::red));
    box->addWidget(new QLabel(QStringLiteral("数量小于"), bar));
    // The number typed here is the threshold isRowRed compares quantities against; an empty box
    // paints no row red.
    m_edtQty = new QLineEdit(bar);
    m_edtQty->setObjectName(QStringLiteral("edtQty"));
    m_edtQty->setFixedWidth(60);
    // Only digits are accepted, so the threshold is a non-negative whole number or empty.
    m_edtQty->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edtQty));
    // The colouring is computed at paint time, so a viewport repaint is enough to show the new
    // threshold.
    connect(m_edtQty, &QLineEdit::textChanged, this, [this] { grid()->table()->viewport()->update(); });
    box->addWidget(m_edtQty);
    return bar;
}

void StockViewPage::buildMenus()
{
    QToolButton* tip = addToolButton(QStringLiteral("btnTip"), QStringLiteral("库存提醒"), button(QStringLiteral("btnSet")));
    auto* tips = new QMenu(this);
    tips->setObjectName(QStringLiteral("StockTip"));
    tip->setMenu(tips);
    // InstantPopup opens the menu on the first click instead of needing the arrow.
    tip->setPopupMode(QToolButton::InstantPopup);
    // Each menu entry runs its action inside guarded, so an Error thrown by any stock action is
    // shown by the messenger. The object names N2–N13 are the ones the header lists beside each
    // action.
    auto entry = [this](QMenu* menu, const char* name, const char* caption, void (StockViewPage::*action)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, action] { guarded(messenger(), {}, [this, action] { (this->*action)(); }); });
        return a;
    };
    entry(tips, "N12", "库存汇总提醒", &StockViewPage::showSummary);
    entry(tips, "N13", "库存明细提醒", &StockViewPage::showWarnings);
    QMenu* more = moreMenu();
    more->addSeparator()->setObjectName(QStringLiteral("N2"));
    entry(more, "N3", "自定义设置当前库存成本", &StockViewPage::setCustomCost);
    entry(more, "N4", "设置当前库存成本为预设进价", &StockViewPage::setPresetCost);
    entry(more, "N5", "设置当前成本为最后一次入库价", &StockViewPage::setLastInCost);
    QMenu* batch = more->addMenu(QStringLiteral("批量设置库存成本"));
    batch->menuAction()->setObjectName(QStringLiteral("N6"));
    entry(batch, "N7", "设置为预设入库价", &StockViewPage::setPresetCostOfPage);
    entry(batch, "N8", "设置为最后一次入库价", &StockViewPage::setLastInCostOfPage);
    more->addSeparator()->setObjectName(QStringLiteral("N9"));
    entry(more, "N10", "重新计算当前库存数量", &StockViewPage::recalculate);
    entry(more, "N11", "删除选中的库存记录", &StockViewPage::deleteRecord);
}

QFrame* StockViewPage::buildTipPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("pnlTip"));
    panel->setFrameShape(QFrame::Box);
    panel->setStyleSheet(QStringLiteral("QFrame#pnlTip { background: #fffbe6; }"));
    auto* box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 6);
    auto* title = new QFrame(panel);
    title->setStyleSheet(QStringLiteral("background: #2f6fb3; color: white;"));
    auto* titleBox = new QHBoxLayout(title);
    titleBox->setContentsMargins(6, 2, 2, 2);
    auto* caption = new QLabel(QStringLiteral("当前库存信息提醒"), title);
    caption->setObjectName(QStringLiteral("btnTipTitle"));
    auto* close = new QToolButton(title);
    close->setObjectName(QStringLiteral("btnTipClose"));
    close->setText(QStringLiteral("X"));
    connect(close, &QToolButton::clicked, panel, &QWidget::hide);
    titleBox->addWidget(caption, 1);
    titleBox->addWidget(close);
    box->addWidget(title);
    auto* lines = new QGridLayout;
    lines->setContentsMargins(8, 4, 8, 0);
    // Three lines whose count labels Label9–Label11 are kept in m_tipCounts in this order;
    // showSummary fills them with the negative, above-upper-limit and below-lower-limit counts in
    // the same order.
    const char* const rows[][2] = {{"库存数量小于0的记录", "请及时补货入库"},
                                   {"库存数量超出库存上限的记录", "请及时出库避免积压"},
                                   {"库存数量低于库存下限的记录", "请及时补货入库"}};
    for (int i = 0; i < 3; ++i) {
        auto* count = new QLabel(panel);
        count->setObjectName(QStringLiteral("Label%1").arg(9 + i));
        count->setStyleSheet(QStringLiteral("color: red;"));
        lines->addWidget(new QLabel(QString::fromUtf8(rows[i][0]), panel), i, 0);
        lines->addWidget(count, i, 1);
        lines->addWidget(new QLabel(QString::fromUtf8(rows[i][1]), panel), i, 2);
        m_tipCounts << count;
    }
    box->addLayout(lines);
    panel->adjustSize();
    // The panel stays hidden until showSummary places it; its close button only hides it again.
    panel->hide();
    return panel;
}

void StockViewPage::fillFields()
{
    m_cbbField->clear();
    FieldCaptions& captions = session().fieldCaptions();
    // A field with a captionField takes its caption from the ZLSPINFO captions; otherwise its
    // fixed caption is used. The item data is the column name that search puts in the filter.
    for (const StockSearchField& f : StockViewReport::searchFields()) {
        const QString caption =
            f.captionField.isEmpty()
                ? f.caption
                : captions.onlyOne(f.caption, {QStringLiteral("ZLSPINFO"), std::nullopt, f.captionField}).trimmed();
        m_cbbField->addItem(caption, f.column);
    }
    m_cbbField->setCurrentIndex(-1); // no field is chosen when the window opens
}

ReportFilter StockViewPage::baseFilter() const
{
    ReportFilter f;
    // Both flags come from the session settings each time, so a settings change affects the next
    // load without reopening the window.
    f.hideZero = session().settings().iShowZero != 0;
    f.onlyInUse = session().settings().spState == 1;
    return f;
}

void StockViewPage::addWarehouse(ReportFilter& f) const
{
    // Blank or whitespace-only text adds no warehouse condition, so every warehouse is included.
    if (!m_cbbStock->currentText().trimmed().isEmpty())
        f.set(ReportField::Warehouse, m_cbbStock->currentText().trimmed());
}

void StockViewPage::RefreshRecord()
{
    loadAll();
}

void StockViewPage::loadAll()
{
    runReport(baseFilter(), QStringLiteral("正在载入库存数据..."));
}

void StockViewPage::loadClass(const QList<qint64>& classIds)
{
    ReportFilter f = baseFilter();
    f.classIds = classIds;
    addWarehouse(f);
    runReport(f, QStringLiteral("正在载入库存数据..."));
}

void StockViewPage::loadWarehouse()
{
    ReportFilter f = baseFilter();
    addWarehouse(f);
    runReport(f, QStringLiteral("正在载入库存数据..."));
}

void StockViewPage::search()
{
    // Searching needs a chosen field, because the box starts with none selected.
    if (m_cbbField->currentIndex() < 0) {
        messenger().warning(kChooseField);
        m_cbbField->setFocus();
        return;
    }
    ReportFilter f = baseFilter();
    f.searchColumn = m_cbbField->currentData().toString();
    // The search text is passed without trimming; the exact check box decides between an exact and
    // a partial match.
    f.searchText = m_edtKey->text();
    f.exactSearch = m_cbxLike->isChecked();
    addWarehouse(f);
    runReport(f, QStringLiteral("正在载入库存数据..."));
}

// For example, with "10" in edtQty, an enabled row with SPQTY 9.5 is red, while 10 is not. A row
// whose SPSTATE is false is never red; a null SPSTATE counts as enabled, and a null or missing
// SPQTY is never red.
bool StockViewPage::isRowRed(int row) const
{
    const QString limit = m_edtQty->text().trimmed();
    if (limit.isEmpty() || row < 0 || row >= rowCount())
        return false;
    const db::Row& r = pageRows().at(row);
    const int state = r.indexOf(QStringLiteral("SPSTATE"));
    if (state >= 0 && !r.at(state).isNull() && !r.at(state).toBool())
        return false;
    const int qty = r.indexOf(QStringLiteral("SPQTY"));
    if (qty < 0 || r.at(qty).isNull())
        return false;
    const std::optional<Decimal> threshold = Decimal::tryParse(limit);
    return threshold && r.at(qty).toDecimal() < *threshold;
}

std::optional<StockKey> StockViewPage::currentKey(const QString& emptyText, bool information)
{
    const std::optional<db::Row> row = currentRow();
    // A closed report, an empty grid or no current row all give nullptr after the message, which
    // is an information box or a warning depending on `information`.
    if (!isOpen() || rowCount() == 0 || !row) {
        if (information)
            messenger().information(emptyText);
        else
            messenger().warning(emptyText);
        return std::nullopt;
    }
    // The key pairs the trimmed warehouse name with the product code.
    return StockKey{row->text(QStringLiteral("CKNAME")).trimmed(), row->text(QStringLiteral("SPCODE"))};
}

QList<StockKey> StockViewPage::pageKeys() const
{
    QList<StockKey> keys;
    // One key per row of the grid's current page, in row order; the batch actions use this list.
    for (const db::Row& r : pageRows())
        keys.append({r.text(QStringLiteral("CKNAME")).trimmed(), r.text(QStringLiteral("SPCODE")).trimmed()});
    return keys;
}

void StockViewPage::setCustomCost()
{
    const std::optional<StockKey> key = currentKey(kNoStock);
    if (!key)
        return;
    QString text;
    if (!messenger().input(QStringLiteral("请输入成本"), QStringLiteral("请输入成本价"), text) || text.trimmed().isEmpty())
        return;
    Decimal price;
    // A cost that fails to parse is reported in an information box and stops here before the
    // confirmation question; a failure while saving is reported as a warning under "修改成本失败。".
    if (!guarded(messenger(), sameBox(Notice::Box::Information),
                 [&] { price = StockMaintenance::parseCost(text, session().settings().priceSet); }))
        return;
    if (!messenger().question(QStringLiteral("确定要设置当前的库存成本吗？")))
        return;
    guarded(messenger(), sameBox(Notice::Box::Warning, QStringLiteral("修改成本失败。")), [&] {
        StockMaintenance(session().connection()).setCost(*key, price);
        messenger().information(QStringLiteral("商品编码： ") + key->code +
                                QStringLiteral(" 的平均成本价修改成功，点刷新按钮获取最新数据。"));
    });
}

void StockViewPage::setPresetCost()
{
    const std::optional<StockKey> key = currentKey(kNoStock);
    if (!key || !messenger().question(QStringLiteral("是否设置当前选中的库存成本价为商品资料中的预设入库价？")))
        return;
    guarded(messenger(), sameBox(Notice::Box::Warning, QStringLiteral("修改成本失败。")), [&] {
        StockMaintenance(session().connection()).setPresetCost({*key});
        messenger().information(QStringLiteral("商品编码： ") + key->code +
                                QStringLiteral(" 的商品成本价修改成功，点刷新按钮获取最新数据。"));
    });
}

void StockViewPage::setLastInCost()
{
    const std::optional<StockKey> key = currentKey(kNoStock);
    if (!key || !messenger().question(QStringLiteral("确定要设置当前库存成本为最后一次入库价吗？")))
        return;
    // A result above zero means at least one record was updated; zero is reported as having no
    // stock-in record.
    if (StockMaintenance(session().connection()).setLastStockInCost({*key}) > 0)
        messenger().information(QStringLiteral("当前库存成本价已更新为最后一次入库价。点刷新按钮获取最新数据。"));
    else
        messenger().information(QStringLiteral("没有入库记录"));
}

void StockViewPage::setPresetCostOfPage()
{
    // currentKey is used only to check that the grid has a row; the update itself covers every key
    // on the page.
    if (!currentKey(kNoStock) || !messenger().question(QStringLiteral("是否批量设置库存成本价为商品资料中的预设进价？")))
        return;
    guarded(messenger(), sameBox(Notice::Box::Warning, QStringLiteral("修改成本失败。")), [&] {
        StockMaintenance(session().connection()).setPresetCost(pageKeys());
        messenger().information(QStringLiteral("成本价修改成功，点刷新按钮获取最新数据。"));
    });
}

void StockViewPage::setLastInCostOfPage()
{
    if (!currentKey(kNoStock) || !messenger().question(QStringLiteral("确定要批量修改成本价为最后一次入库价吗？")))
        return;
    // The WaitGuard stays alive to the end of the method, through the batch update and the success
    // message.
    WaitGuard wait;
    StockMaintenance(session().connection()).setLastStockInCost(pageKeys());
    messenger().information(QStringLiteral("批量修改成本价成功。点击刷新按钮获取最新数据"));
}

void StockViewPage::recalculate()
{
    if (!isOpen() || rowCount() == 0) {
        messenger().information(QStringLiteral("当前没有数据。"));
        return;
    }
    // Above 500 rows the user must confirm first; 500 rows or fewer run without asking.
    if (rowCount() > 500 && !messenger().question(kRecalcQuestion))
        return;
    int count = 0;
    {
        WaitGuard wait(QStringLiteral("正在计算库存，请稍后..."));
        count = StockMaintenance(session().connection()).recalculate(pageKeys());
    }
    messenger().information(QStringLiteral("已完成%1条库存记录的计算，请点击刷新按钮查看数据").arg(count));
}

void StockViewPage::deleteRecord()
{
    const std::optional<StockKey> key = currentKey(QStringLiteral("当前没有库存记录可操作。"));
    if (!key)
        return;
    StockMaintenance stock(session().connection());
    // The in-use check runs before the question so the user is not asked about a record that
    // cannot be deleted.
    if (stock.isUsed(*key)) {
        messenger().information(StockMaintenance::kInUse);
        return;
    }
    if (!messenger().question(QStringLiteral("确定要删除此库存记录？删除后不能恢复。")))
        return;
    try {
        stock.remove(*key);
    } catch (const Error& e) {
        // Stays a catch: a record still in use is told as a hint, whatever the kind of the error.
        if (e.message() == StockMaintenance::kInUse)
            messenger().information(e.message());
        else
            messenger().error(e.message());
        return;
    }
    messenger().information(QStringLiteral("此库存记录已删除，请点击刷新按钮查看最新库存状况。"));
}

void StockViewPage::showSummary()
{
    if (!isOpen() || rowCount() == 0) {
        messenger().information(QStringLiteral("当前表格中没有库存记录。"));
        return;
    }
    // The counts cover only the rows of the current page, and fill the labels in the order the tip
    // panel was built.
    const StockMaintenance::Summary s = StockMaintenance::summarize(pageRows());
    const int counts[] = {s.negative, s.aboveHigh, s.belowLow};
    for (int i = 0; i < 3; ++i)
        m_tipCounts[i]->setText(QStringLiteral("%1 条").arg(counts[i]));
    m_tipPanel->adjustSize();
    // The panel opens at the cursor but is clamped inside the page: with a width of 800, a panel
    // 300 wide and the cursor at x 700, it moves to x 500. qMax(0, …) keeps the bound valid when
    // the panel is wider than the page.
    QPoint at = mapFromGlobal(QCursor::pos());
    at.setX(qBound(0, at.x(), qMax(0, width() - m_tipPanel->width())));
    at.setY(qBound(0, at.y(), qMax(0, height() - m_tipPanel->height())));
    m_tipPanel->move(at);
    m_tipPanel->raise();
    m_tipPanel->show();
}

QString StockViewPage::summaryText(int line) const
{
    // A line outside 0–2 gives an empty string.
    return line >= 0 && line < m_tipCounts.size() ? m_tipCounts[line]->text() : QString();
}

void StockViewPage::showWarnings()
{
    // The dialog is modal and loads its list before it is shown.
    StockWarningDialog dialog(session(), messenger(), this);
    dialog.load();
    dialog.exec();
}

void StockViewPage::PrintRecord()
{
    // Printing goes ahead only when the current row has a non-blank product code; otherwise
    // nothing happens.
    const std::optional<db::Row> row = currentRow();
    if (row && !row->text(QStringLiteral("SPCODE")).trimmed().isEmpty())
        QueryPage::PrintRecord();
}

} // namespace qv

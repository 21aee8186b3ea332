/*
 * Builds the priced stock-in and stock-out bill dialog on top of BillEntryDialog. It adds the
 * partner, type, warehouse, number and money fields, describes the priced grid columns, and
 * converts between those widgets and BillHeader and BillLine. Every grid edit runs through
 * calculate: BillLineCalc redoes the line values and totals, and then the due amount is refreshed
 * from the sum and the discount box. The partner box holds "code)name" text, written by
 * choosePartner and headerToForm and split again by headerFromForm. Two side pickers fill cells: a
 * price button over the current price cell opens RecentPriceDialog, and the kind action copies
 * lines from a bill of the opposite kind.
 */
#include "ui/bills/PricedBillDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "core/NumberFormat.h"
#include "services/bills/BillDefaults.h"
#include "services/session/Session.h"
#include "ui/basedata/LookupListDialog.h"
#include "ui/basedata/PartnerPickerDialog.h"
#include "ui/bills/BillLinePickerDialog.h"
#include "ui/bills/RecentPriceDialog.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/widgets/EnterKeyFilter.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace qv {

namespace {

using C = BillLineCalc;

// Formats with an empty pattern, so a stored product price goes into a cell without the price
// pattern applied.
QString plain(Decimal value)
{
    return NumberFormat::format(value, QString());
}

} // namespace

PricedBillDialog::PricedBillDialog(Session& session, Messenger& messenger, BillKind kind, QWidget* parent)
    : BillEntryDialog(session, messenger, kind, parent)
{
    setUp();
    // The action offers bills of the opposite kind, matching chooseSourceLines, which opens the
    // picker on stock-out bills for a stock-in dialog and the reverse.
    kindAction()->setText(isStockIn() ? QStringLiteral("从出库单中选择") : QStringLiteral("从入库单中选择"));
    kindAction()->setVisible(true);
    connect(kindAction(), &QAction::triggered, this, &PricedBillDialog::selectFromBillClicked);

    btnSelectPrice =
        addCellButton(QStringLiteral("btnSelectPrice"), QStringLiteral("..."), QStringLiteral("近期价格"));
    connect(btnSelectPrice, &QToolButton::clicked, this, &PricedBillDialog::priceHistoryClicked);
    // The price button follows the current cell; placePriceButton shows it only over the price
    // column and hides it everywhere else.
    connect(grid(), &QTableWidget::currentCellChanged, this, &PricedBillDialog::placePriceButton);
}

void PricedBillDialog::addKindFields()
{
    // The partner and type boxes open their pickers from their buttons, and the partner box also
    // opens its picker on Enter.
    edtCustom =
        addButtonField(QStringLiteral("edtCustom"), QStringLiteral("对方单位"), [this] { partnerClicked(); });
    EnterKeyFilter::install(edtCustom, [this] { partnerClicked(); });
    edtAddr = addField(QStringLiteral("edtAddr"), QStringLiteral("联系地址"));
    edtPhone = addField(QStringLiteral("edtPhone"), QStringLiteral("联系电话"));
    edtMan = addField(QStringLiteral("edtMan"), QStringLiteral("联  系  人"));
    edtShType = addButtonField(QStringLiteral("edtShType"),
                               isStockIn() ? QStringLiteral("入库类型") : QStringLiteral("出库类型"),
                               [this] { chooseType(edtShType, isStockIn() ? 10 : 11); });
    edtMoneyType = addButtonField(QStringLiteral("edtMoneyType"), QStringLiteral("结算方式"),
                                  [this] { chooseType(edtMoneyType, 7); });
    cbbStock = addWarehouseField(QStringLiteral("cbbStock"),
                                 isStockIn() ? QStringLiteral("收货仓库") : QStringLiteral("发货仓库"));
    edtDBillCode = addField(QStringLiteral("edtDBillCode"), QStringLiteral("订单号码"));
    edtFPCode = addField(QStringLiteral("edtFPCode"), QStringLiteral("发票号码"));

    edtSumQty = addTotal(QStringLiteral("edtSumQty"), QStringLiteral("合计数量"), true);
    edtSumMoney = addTotal(QStringLiteral("edtSumMoney"), QStringLiteral("合计金额"), true);
    edtYhMoney = addTotal(QStringLiteral("edtYhMoney"), QStringLiteral("优惠金额"), false);
    edtYsMoney = addTotal(QStringLiteral("edtYsMoney"),
                          isStockIn() ? QStringLiteral("应付金额") : QStringLiteral("应收金额"), true);
    edtGetedMoney = addTotal(QStringLiteral("edtGetedMoney"),
                             isStockIn() ? QStringLiteral("付款金额") : QStringLiteral("收款金额"), false);
    edtJK = addTotal(QStringLiteral("edtJK"), QStringLiteral("一键打折"), false);
    edtJK->setToolTip(QStringLiteral("（如：0.8即整单商品打8折）"));
    edtJK->setPlaceholderText(QStringLiteral("如：0.8"));
    // Only the three boxes the user types into are limited to numbers; the other totals are
    // written by calculate.
    for (QLineEdit* box : {edtYhMoney, edtGetedMoney, edtJK})
        numericOnly(box);
    // A discount edit refreshes only the due amount and leaves the lines as they are.
    connect(edtYhMoney, &QLineEdit::textEdited, this, &PricedBillDialog::updateDue);
    // A whole-bill discount edit takes a copy of the grid, rewrites every line through
    // applyWholeDiscount and puts the copy back before recalc, so the totals reflect the
    // discounted lines.
    connect(edtJK, &QLineEdit::textEdited, this, [this](const QString& text) {
        BillLineCalc::Cells rows = cells();
        BillLineCalc::applyWholeDiscount(rows, text);
        setCells(rows);
        recalc();
    });
}

QStringList PricedBillDialog::kindTitles() const
{
    return {QStringLiteral("数量"),
            QStringLiteral("单价"),
            QStringLiteral("折扣"),
            QStringLiteral("折后价"),
            QStringLiteral("金额"),
            QStringLiteral("备注"),
            QString()};
}

bool PricedBillDialog::isEditableColumn(int column) const
{
    // Only the code cell and the columns from quantity through note are editable.
    return column == C::PCode || (column >= C::PQty && column <= C::PNote);
}

bool PricedBillDialog::isNumericColumn(int column) const
{
    return column >= C::PQty && column <= C::PAmount;
}

int PricedBillDialog::enterTarget(int column) const
{
    // Enter walks quantity, price, discount, price after discount, then note, passing over amount.
    // Note returns -1 and any other column returns -2, values the base class interprets.
    switch (column) {
    case C::PQty:
        return C::PPrice;
    case C::PPrice:
        return C::PDiscount;
    case C::PDiscount:
        return C::PDiscPrice;
    case C::PDiscPrice:
        return C::PNote;
    case C::PNote:
        return -1;
    default:
        return -2;
    }
}

void PricedBillDialog::calculate(BillLineCalc::Cells& rows, int currentRow, int currentColumn)
{
    const BillLineCalc::Formats f = formats();
    // pricedLines recomputes the rows, knowing which cell changed. The totals then go to the
    // quantity and money boxes, and updateDue must come last because it reads the new money total.
    BillLineCalc::pricedLines(rows, currentRow, currentColumn, f);
    const BillLineCalc::Totals totals = BillLineCalc::pricedTotals(rows, f);
    edtSumQty->setText(totals.qty);
    edtSumMoney->setText(totals.money);
    updateDue();
}

void PricedBillDialog::updateDue()
{
    // Reads both boxes as text, so the due amount follows whatever is in the discount box. It runs
    // on every discount edit and at the end of each calculate.
    edtYsMoney->setText(BillLineCalc::amountDue(edtSumMoney->text(), edtYhMoney->text(), formats()));
}

bool PricedBillDialog::productWarehouse(QString& warehouse)
{
    warehouse = cbbStock->currentText().trimmed();
    // The warehouse text is handed back even when comboChosen refuses; the return value tells the
    // caller whether to go on.
    return comboChosen(cbbStock, QStringLiteral("请选择仓库。"), false);
}

void PricedBillDialog::fillKindColumns(QStringList& row, const db::Row& product)
{
    const Settings& s = m_session.settings();
    const Decimal cost = productNumber(product, "SPPRICE");
    // New lines start at quantity 1 and discount 1, so the price after discount equals the price
    // until edited.
    row[C::PQty] = QStringLiteral("1");
    // When the in-price or out-price setting is 1, the product's cost (SPPRICE) is proposed in the
    // price pattern; otherwise the product's stored in or out price is proposed, unformatted.
    if (isStockIn())
        row[C::PPrice] =
            s.iInPriceInCos == 1 ? cost.format(s.priceSet) : plain(productNumber(product, "SPINPRICE"));
    else
        row[C::PPrice] =
            s.iOutPriceInCos == 1 ? cost.format(s.priceSet) : plain(productNumber(product, "SPOUTPRICE"));
    row[C::PDiscount] = QStringLiteral("1");
    row[C::PDiscPrice] = row[C::PPrice];
    row[C::PNote] = productText(product, "SPNOTE");
    // The cost is kept exact (the warehouse's moving average); the grid shows it in the price pattern.
    row[C::PCost] = isStockIn() ? plain(productNumber(product, "SPINPRICE"))
                                : C::cellText(cost, C::priceDecimals(formats()));
}

void PricedBillDialog::headerFromForm(BillHeader& h)
{
    h.warehouse = cbbStock->currentText().trimmed();
    const QString partner = edtCustom->text();
    // Splits at the first ')': "A01)Tools" gives code "A01" and name "Tools". Text without ')'
    // becomes the whole code, with an empty name.
    const int cut = partner.indexOf(QLatin1Char(')'));
    h.cusCode = cut < 0 ? partner.trimmed() : partner.left(cut).trimmed();
    h.cusName = cut < 0 ? QString() : partner.mid(cut + 1).trimmed();
    h.cusAddr = edtAddr->text().trimmed();
    h.cusPhone = edtPhone->text().trimmed();
    h.cusMan = edtMan->text().trimmed();
    h.shType = edtShType->text().trimmed();
    h.moneyType = edtMoneyType->text().trimmed();
    h.dBillCode = edtDBillCode->text().trimmed();
    h.fpCode = edtFPCode->text().trimmed();
    // Totals are read back from the boxes, so they hold whatever calculate or the user last left
    // there.
    h.billMoney = boxNumber(edtSumMoney);
    h.billQty = boxNumber(edtSumQty);
    h.yhMoney = boxNumber(edtYhMoney);
    h.ysMoney = boxNumber(edtYsMoney);
    h.getedMoney = boxNumber(edtGetedMoney);
}

BillLine PricedBillDialog::lineFromCells(const QStringList& row) const
{
    BillLine l = productLine(row);
    l.qty = cellNumber(row.at(C::PQty));
    l.price = cellNumber(row.at(C::PPrice));
    l.discount = cellNumber(row.at(C::PDiscount));
    l.discPrice = cellNumber(row.at(C::PDiscPrice));
    l.amount = cellNumber(row.at(C::PAmount));
    l.note = row.at(C::PNote).trimmed();
    l.costPrice = cellNumber(row.at(C::PCost), true);
    return l;
}

void PricedBillDialog::headerToForm(const BillHeader& h, bool)
{
    const Settings& s = m_session.settings();
    // Writes "code)name" so that headerFromForm can split it back. A header with neither code nor
    // name leaves the box empty rather than showing a lone ")".
    edtCustom->setText(h.cusCode.isEmpty() && h.cusName.isEmpty() ? QString()
                                                                  : h.cusCode + QLatin1Char(')') + h.cusName);
    edtAddr->setText(h.cusAddr);
    edtPhone->setText(h.cusPhone);
    edtMan->setText(h.cusMan);
    edtShType->setText(h.shType);
    edtMoneyType->setText(h.moneyType);
    cbbStock->setEditText(h.warehouse);
    edtDBillCode->setText(h.dBillCode);
    edtFPCode->setText(h.fpCode);
    // Money totals use the money pattern and the quantity total uses the count pattern; the
    // copying flag is not used here.
    edtSumMoney->setText(h.billMoney.format(s.moneySet));
    edtSumQty->setText(h.billQty.format(s.countSet));
    edtYhMoney->setText(h.yhMoney.format(s.moneySet));
    edtYsMoney->setText(h.ysMoney.format(s.moneySet));
    edtGetedMoney->setText(h.getedMoney.format(s.moneySet));
}

QStringList PricedBillDialog::cellsFromLine(const BillLine& l) const
{
    // Values are appended exactly, in the grid's column order after the product cells; the display
    // patterns are applied separately through displayPattern.
    return productCells(l) << exactText(l.qty) << exactText(l.price) << exactText(l.discount)
                           << exactText(l.discPrice) << exactText(l.amount) << l.note
                           << exactText(l.costPrice);
}

QString PricedBillDialog::displayPattern(int column) const
{
    const Settings& s = m_session.settings();
    switch (column) {
    case C::PQty:
        return s.countSet;
    case C::PPrice:
    case C::PDiscPrice:
    case C::PCost:
        return s.priceSet;
    case C::PAmount:
        return s.moneySet;
    default:
        return {}; // the discount shows as typed
    }
}

void PricedBillDialog::clearKindFields()
{
    // Clears the typed boxes, including the whole-bill discount; warehouse and bill type are then
    // refilled from the defaults.
    for (QLineEdit* box :
         {edtCustom, edtAddr, edtPhone, edtMan, edtShType, edtMoneyType, edtDBillCode, edtFPCode, edtJK})
        box->clear();
    // A failing defaults lookup is reported through guarded, and the totals below are still reset
    // to zero.
    guarded(m_messenger, {}, [this] {
        BillDefaults defaults(m_session.connection());
        cbbStock->setEditText(defaults.warehouse(m_session.settings().defaultCK));
        edtShType->setText(defaults.stockType(kind(), m_session.curUserName));
    });
    const Settings& s = m_session.settings();
    edtSumQty->setText(Decimal().format(s.countSet));
    for (QLineEdit* box : {edtSumMoney, edtYhMoney, edtYsMoney, edtGetedMoney})
        box->setText(Decimal().format(s.moneySet));
}

bool PricedBillDialog::CheckBillInfo()
{
    // The checks run in this order: header, empty boxes, grid completeness, negative prices, then
    // confirmStock. The first refusal ends the check.
    if (!headerAccepted())
        return false;
    // Empty discount and payment boxes become 0, so headerFromForm reads a number from them.
    for (QLineEdit* box : {edtYhMoney, edtGetedMoney})
        if (box->text().trimmed().isEmpty())
            box->setText(QStringLiteral("0"));
    if (!gridComplete({C::PName, C::PQty, C::PPrice, C::PDiscount, C::PDiscPrice, C::PAmount})) {
        m_messenger.warning(QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息"));
        return false;
    }
    const BillLineCalc::Cells rows = cells();
    // Rows without a product code are skipped. Each negative price asks once, with the row shown
    // 1-based (grid row 0 appears as 1), and declining any of them stops the save.
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        if (row.value(C::PCode).trimmed().isEmpty())
            continue;
        Decimal price;
        try {
            price = cellNumber(row.value(C::PPrice), true);
        } catch (const Error&) {
            continue; // an unreadable number is the save's to report, with its cell
        }
        if (price < Decimal() && !m_messenger.question(BillEditor::kAskNegativePrice.arg(r + 1).arg(
                                     row.value(C::PCode).trimmed(), price.format(QString()))))
            return false;
    }
    return confirmStock();
}

void PricedBillDialog::focusField(BillEditor::Field field)
{
    // Partner opens the picker directly, warehouse drops the combo open, and any other field goes
    // to the base class.
    if (field == BillEditor::Field::Partner)
        choosePartner();
    else if (field == BillEditor::Field::Warehouse)
        dropDown(cbbStock);
    else
        BillEntryDialog::focusField(field);
}

QString PricedBillDialog::newTitle() const
{
    return isStockIn() ? QStringLiteral("新建入库单") : QStringLiteral("新建出库单");
}

QString PricedBillDialog::editTitle() const
{
    return isStockIn() ? QStringLiteral("编辑入库单") : QStringLiteral("编辑出库单");
}

QString PricedBillDialog::viewTitle() const
{
    return isStockIn() ? QStringLiteral("查看入库单") : QStringLiteral("查看出库单");
}

void PricedBillDialog::prepareCopy(const QString& billCode)
{
    setWindowTitle(newTitle());
    // The bill is loaded as a copy and then switched to New mode, so saving creates a new bill;
    // adding another bill is disabled meanwhile.
    loadBill(billCode, true);
    m_mode = Mode::New;
    btnSave->setEnabled(true);
    btnAdd->setEnabled(false);
}

void PricedBillDialog::CopyRecord(const QString& billCode)
{
    prepareCopy(billCode);
    // Blocks in exec until the dialog closes.
    exec();
}

void PricedBillDialog::partnerClicked()
{
    if (m_mode == Mode::View)
        return;
    const QString before = edtCustom->text();
    choosePartner();
    // A partner chosen for a bill without lines: typing goes on in the first line's code cell.
    if (edtCustom->text() != before && !edtCustom->text().isEmpty() && GetGridRowCount() == 0) {
        grid()->setFocus();
        grid()->setCurrentCell(0, 1);
    }
}

void PricedBillDialog::choosePartner()
{
    PartnerPickerDialog picker(m_session, m_messenger, this);
    // A cancelled picker or a missing chosen row leaves all partner boxes as they were.
    if (!picker.choose())
        return;
    const auto row = picker.chosen();
    if (!row)
        return;
    edtCustom->setText(row->text(QStringLiteral("CUSCODE")).trimmed() + QLatin1Char(')') +
                       row->text(QStringLiteral("CUSNAME")).trimmed());
    edtAddr->setText(row->text(QStringLiteral("CUSADDR")).trimmed());
    edtPhone->setText(row->text(QStringLiteral("CUSPHONE")).trimmed());
    edtMan->setText(row->text(QStringLiteral("CUSMAN")).trimmed());
}

void PricedBillDialog::chooseType(QLineEdit* box, int lookupKind)
{
    if (m_mode == Mode::View)
        return;
    LookupListDialog dialog(m_session, m_messenger, this);
    const QString name = dialog.choose(lookupKind);
    // An empty name leaves the box unchanged, as does View mode above.
    if (!name.isEmpty())
        box->setText(name);
}

void PricedBillDialog::placePriceButton()
{
    // The button is hidden in View mode, outside the price column, and when there is no current
    // row.
    if (m_mode == Mode::View || grid()->currentColumn() != C::PPrice || grid()->currentRow() < 0) {
        btnSelectPrice->hide();
        return;
    }
    const QRect cell = grid()->visualRect(grid()->currentIndex());
    // Puts the button into the bottom-right corner of the current cell.
    btnSelectPrice->move(cell.right() - btnSelectPrice->width(), cell.bottom() - btnSelectPrice->height());
    btnSelectPrice->show();
    // The raise runs on the next event-loop pass, after the events already queued, so the button
    // ends above the grid.
    QTimer::singleShot(0, btnSelectPrice, [b = btnSelectPrice] { b->raise(); });
}

void PricedBillDialog::priceHistoryClicked()
{
    const int row = grid()->currentRow();
    if (row < 0)
        return;
    // The partner box text is passed as shown. queryPrice does its own checks and returns empty on
    // a refusal, a failure or a cancel.
    const QString price = RecentPriceDialog::queryPrice(m_session, m_messenger, kindCode(),
                                                        cellText(row, C::PCode), edtCustom->text(), this);
    if (price.isEmpty())
        return;
    // The chosen price replaces the cell, and recalc reruns so that the discounted price, the
    // amount and the totals follow.
    setCellText(row, C::PPrice, price);
    recalc();
}

bool PricedBillDialog::chooseSourceLines(QList<BillLine>& lines)
{
    BillLinePickerDialog dialog(m_session, m_messenger, isStockIn() ? BillKind::StockOut : BillKind::StockIn,
                                this);
    if (!dialog.choose())
        return false;
    lines = dialog.selectedLines();
    return true;
}

void PricedBillDialog::selectFromBillClicked()
{
    // Does nothing when the lines are not editable. A cancelled picker keeps the current lines;
    // otherwise replaceLines puts the chosen lines in.
    if (!linesEditable())
        return;
    QList<BillLine> lines;
    if (!chooseSourceLines(lines))
        return;
    replaceLines(lines);
}

QString PricedBillDialog::lineField(int column) const
{
    static const QStringList own{"SPQTY", "SPPRICE", "JK", "JKPRICE", "SPMONEY", "SPNOTE"};
    // Columns from 8 on map onto own in order (column 9 gives "SPPRICE"). Columns below 8 or past
    // the list fall back to the base class.
    return column >= 8 && column - 8 < own.size() ? own.at(column - 8) : BillEntryDialog::lineField(column);
}

} // namespace qv

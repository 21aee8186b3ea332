/*
 * Supplies the transfer-specific parts of the shared bill entry dialog: two warehouse boxes,
 * quantity and money totals, and four kind columns (quantity, unit price, amount, note) after the
 * common product columns. The base dialog calls these overrides. calculate passes line and total
 * arithmetic to BillLineCalc's transfer routines and writes the totals into the form.
 * headerFromForm and lineFromCells read the form into BillHeader and BillLine, while headerToForm
 * and cellsFromLine write them back. CheckBillInfo decides whether a bill may be saved.
 */
#include "ui/bills/TransferBillDialog.h"

#include "core/Messenger.h"
#include "core/NumberFormat.h"
#include "services/session/Session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace qv {

namespace {

using C = BillLineCalc;

} // namespace

TransferBillDialog::TransferBillDialog(Session& session, Messenger& messenger, QWidget* parent)
    : BillEntryDialog(session, messenger, BillKind::Transfer, parent)
{
    setObjectName(QStringLiteral("frmCKDBBill"));
    setUp();
}

void TransferBillDialog::addKindFields()
{
    cbbOutStock = addWarehouseField(QStringLiteral("cbbOutStock"), QStringLiteral("调出仓库"));
    cbbInStock = addWarehouseField(QStringLiteral("cbbInStock"), QStringLiteral("调入仓库"));
    edtSumQty = addTotal(QStringLiteral("edtSumQty"), QStringLiteral("合计数量"), true);
    edtSumMoney = addTotal(QStringLiteral("edtSumMoney"), QStringLiteral("合计金额"), true);
}

void TransferBillDialog::showEvent(QShowEvent* event)
{
    BillEntryDialog::showEvent(event);
    // Focus is posted through the event loop so it is set after the base show handling has
    // finished; in view mode nothing takes focus.
    if (m_mode != Mode::View)
        QTimer::singleShot(0, cbbOutStock, [box = cbbOutStock] { box->setFocus(); });
}

QStringList TransferBillDialog::kindTitles() const
{
    return {QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"), QStringLiteral("备注")};
}

bool TransferBillDialog::isEditableColumn(int column) const
{
    return column == C::PCode || (column >= C::TQty && column <= C::TNote);
}

bool TransferBillDialog::isNumericColumn(int column) const
{
    return column >= C::TQty && column <= C::TAmount;
}

int TransferBillDialog::enterTarget(int column) const
{
    // Enter moves from quantity to price to amount to note. After the note it returns -1, and for
    // every other column -2; the base dialog interprets both values.
    switch (column) {
    case C::TQty:
        return C::TPrice;
    case C::TPrice:
        return C::TAmount;
    case C::TAmount:
        return C::TNote;
    case C::TNote:
        return -1;
    default:
        return -2;
    }
}

void TransferBillDialog::calculate(BillLineCalc::Cells& rows, int currentRow, int currentColumn)
{
    // Lines are recalculated first because transferLines updates rows in place; the totals are
    // then summed from those updated rows.
    const BillLineCalc::Formats f = formats();
    BillLineCalc::transferLines(rows, currentRow, currentColumn, f);
    const BillLineCalc::Totals totals = BillLineCalc::transferTotals(rows, f);
    edtSumQty->setText(totals.qty);
    edtSumMoney->setText(totals.money);
}

bool TransferBillDialog::productWarehouse(QString& warehouse)
{
    // warehouse is set to the sending warehouse before the checks, so it holds that text even when
    // false is returned. The receiving-warehouse check runs only if the sending one passes.
    warehouse = cbbOutStock->currentText().trimmed();
    return comboChosen(cbbOutStock, QStringLiteral("请选择调出仓库。"), false) &&
           comboChosen(cbbInStock, QStringLiteral("请选择调入仓库。"), false);
}

void TransferBillDialog::fillKindColumns(QStringList& row, const db::Row& product)
{
    const Settings& s = m_session.settings();
    row[C::TQty] = QStringLiteral("1");
    // When iInPriceInCos is 1, the unit price is SPPRICE in the price pattern; otherwise it is
    // SPINPRICE formatted with an empty pattern.
    row[C::TPrice] = s.iInPriceInCos == 1
                         ? productNumber(product, "SPPRICE").format(s.priceSet)
                         : NumberFormat::format(productNumber(product, "SPINPRICE"), QString());
    row[C::TNote] = productText(product, "SPNOTE");
}

void TransferBillDialog::headerFromForm(BillHeader& h)
{
    h.outWarehouse = cbbOutStock->currentText().trimmed();
    h.inWarehouse = cbbInStock->currentText().trimmed();
    h.billMoney = boxNumber(edtSumMoney);
    h.billQty = boxNumber(edtSumQty);
}

BillLine TransferBillDialog::lineFromCells(const QStringList& row) const
{
    BillLine l = productLine(row);
    l.qty = cellNumber(row.at(C::TQty));
    l.price = cellNumber(row.at(C::TPrice));
    l.amount = cellNumber(row.at(C::TAmount));
    l.note = row.at(C::TNote).trimmed();
    return l;
}

void TransferBillDialog::headerToForm(const BillHeader& h, bool)
{
    const Settings& s = m_session.settings();
    cbbOutStock->setEditText(h.outWarehouse);
    cbbInStock->setEditText(h.inWarehouse);
    // The copying flag is ignored, so a copied bill shows the same warehouses and totals as its
    // source.
    edtSumMoney->setText(h.billMoney.format(s.moneySet));
    edtSumQty->setText(h.billQty.format(s.countSet));
}

QStringList TransferBillDialog::cellsFromLine(const BillLine& l) const
{
    return productCells(l) << exactText(l.qty) << exactText(l.price) << exactText(l.amount) << l.note;
}

QString TransferBillDialog::displayPattern(int column) const
{
    const Settings& s = m_session.settings();
    switch (column) {
    case C::TQty:
        return s.countSet;
    case C::TPrice:
        return s.priceSet;
    case C::TAmount:
        return s.moneySet;
    default:
        return {};
    }
}

void TransferBillDialog::clearKindFields()
{
    // A new transfer starts with both warehouses empty; the default warehouse is not used here.
    cbbOutStock->setEditText(QString());
    cbbInStock->setEditText(QString());
    // Totals reset to a zero Decimal in the count and money patterns, the same formatting
    // headerToForm uses.
    edtSumQty->setText(Decimal().format(m_session.settings().countSet));
    edtSumMoney->setText(Decimal().format(m_session.settings().moneySet));
}

bool TransferBillDialog::CheckBillInfo()
{
    if (!headerAccepted())
        return false;
    // Every line needs a product name, quantity, price and amount. This check runs before the
    // stock confirmation, which comes last.
    if (!gridComplete({C::PName, C::TQty, C::TPrice, C::TAmount})) {
        m_messenger.warning(QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息"));
        return false;
    }
    return confirmStock();
}

void TransferBillDialog::focusField(BillEditor::Field field)
{
    if (field == BillEditor::Field::InWarehouse)
        dropDown(cbbInStock);
    else if (field == BillEditor::Field::OutWarehouse)
        dropDown(cbbOutStock);
    else
        BillEntryDialog::focusField(field);
}

QString TransferBillDialog::lineField(int column) const
{
    static const QStringList own{"SPQTY", "SPPRICE", "SPMONEY", "SPNOTE"};
    // Kind columns start at index 8, after the product columns; e.g. column 10 maps to own[2],
    // SPMONEY, while column 12 or any column below 8 falls back to the base.
    return column >= 8 && column - 8 < own.size() ? own.at(column - 8) : BillEntryDialog::lineField(column);
}

} // namespace qv

/*
 * Builds the stock count bill dialog on top of BillEntryDialog: one warehouse field and a grid of
 * book quantity, counted quantity, difference and note. Only the code, counted and note cells are
 * editable, and calculate leaves BillLineCalc::countLines to derive the rest. The kind action
 * imports barcode and quantity pairs from StocktakeImportDialog. It looks each barcode up among
 * the chosen warehouse's stocked products and overwrites the grid row by row.
 */
#include "ui/bills/StockCountBillDialog.h"

#include "ui/dialogs/ErrorReport.h"

#include "services/bills/BillDefaults.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "core/NumberFormat.h"
#include "services/bills/BillProductLookup.h"
#include "services/session/Session.h"
#include "ui/bills/StocktakeImportDialog.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

namespace qv {

namespace {

using C = BillLineCalc;

} // namespace

StockCountBillDialog::StockCountBillDialog(Session& session, Messenger& messenger, QWidget* parent)
    : BillEntryDialog(session, messenger, BillKind::StockCount, parent)
{
    setObjectName(QStringLiteral("frmKCPDBill"));
    setUp();
    kindAction()->setText(QStringLiteral("从盘点机中导入"));
    kindAction()->setVisible(true);
    connect(kindAction(), &QAction::triggered, this, &StockCountBillDialog::importClicked);
}

void StockCountBillDialog::addKindFields()
{
    cbbStock = addWarehouseField(QStringLiteral("cbbStock"), QStringLiteral("盘点仓库"));
}

void StockCountBillDialog::showEvent(QShowEvent* event)
{
    BillEntryDialog::showEvent(event);
    // Focus moves to the grid on the next event-loop pass, so it comes after the base show
    // handling.
    QTimer::singleShot(0, grid(), [g = grid()] { g->setFocus(); });
}

QStringList StockCountBillDialog::kindTitles() const
{
    return {QStringLiteral("系统库存"), QStringLiteral("实际库存"), QStringLiteral("损溢数量"),
            QStringLiteral("备注")};
}

bool StockCountBillDialog::isEditableColumn(int column) const
{
    return column == C::PCode || column == C::CCounted || column == C::CNote;
}

bool StockCountBillDialog::isNumericColumn(int column) const
{
    return column == C::CCounted;
}

void StockCountBillDialog::calculate(BillLineCalc::Cells& rows, int, int)
{
    // The current cell is ignored; countLines reworks every row.
    BillLineCalc::countLines(rows, formats());
}

bool StockCountBillDialog::productWarehouse(QString& warehouse)
{
    warehouse = cbbStock->currentText().trimmed();
    return comboChosen(cbbStock, QStringLiteral("请选择仓库。"), false);
}

void StockCountBillDialog::fillKindColumns(QStringList& row, const db::Row& product)
{
    // The book quantity comes from the product's SPQTY. Counted and difference start empty, so the
    // counted quantity must be typed.
    row[C::CBook] = exactText(productNumber(product, "SPQTY"));
    row[C::CCounted].clear();
    row[C::CDifference].clear();
    row[C::CNote] = productText(product, "SPNOTE");
}

void StockCountBillDialog::headerFromForm(BillHeader& h)
{
    h.warehouse = cbbStock->currentText().trimmed();
}

BillLine StockCountBillDialog::lineFromCells(const QStringList& row) const
{
    BillLine l = productLine(row);
    l.sysQty = cellNumber(row.at(C::CBook));
    l.countedQty = cellNumber(row.at(C::CCounted));
    // The difference is stored as the line's qty.
    l.qty = cellNumber(row.at(C::CDifference));
    l.note = row.at(C::CNote).trimmed();
    return l;
}

void StockCountBillDialog::headerToForm(const BillHeader& h, bool)
{
    cbbStock->setEditText(h.warehouse);
}

QStringList StockCountBillDialog::cellsFromLine(const BillLine& l) const
{
    return productCells(l) << exactText(l.sysQty) << exactText(l.countedQty) << exactText(l.qty) << l.note;
}

QString StockCountBillDialog::displayPattern(int column) const
{
    const bool counted = column == C::CBook || column == C::CCounted || column == C::CDifference;
    // Only the three quantity columns use the count pattern; the note is shown as typed.
    return counted ? m_session.settings().countSet : QString();
}

void StockCountBillDialog::clearKindFields()
{
    // Only the warehouse is reset; a failing defaults lookup is reported through the messenger.
    guarded(m_messenger, {}, [this] {
        cbbStock->setEditText(BillDefaults(m_session.connection()).warehouse(m_session.settings().defaultCK));
    });
}

bool StockCountBillDialog::CheckBillInfo()
{
    if (!headerAccepted())
        return false;
    // The counted quantity must be filled on every line; the note may stay empty.
    if (!gridComplete({C::PName, C::CBook, C::CCounted, C::CDifference})) {
        m_messenger.warning(QStringLiteral("表格中的商品资料填写不完整。如：本次盘点数量等商品信息"));
        return false;
    }
    return true;
}

void StockCountBillDialog::focusField(BillEditor::Field field)
{
    if (field == BillEditor::Field::Warehouse)
        dropDown(cbbStock);
    else
        BillEntryDialog::focusField(field);
}

bool StockCountBillDialog::runImport(QList<QPair<QString, Decimal>>& rows)
{
    StocktakeImportDialog dialog(m_session, m_messenger, this);
    if (!dialog.run())
        return false;
    rows = dialog.rows();
    return true;
}

void StockCountBillDialog::importClicked()
{
    if (!linesEditable())
        return;
    // A warehouse must be chosen first, because barcodes are looked up in its stock. The notice
    // below warns before the import that the grid will be overwritten.
    if (!comboChosen(cbbStock, QStringLiteral("请选择盘点仓库。"), false))
        return;
    m_messenger.information(QStringLiteral("提示：导入盘点机数据将会覆盖当前表格数据。"));
    QList<QPair<QString, Decimal>> rows;
    if (!runImport(rows))
        return;
    fillImported(rows);
}

void StockCountBillDialog::fillImported(const QList<QPair<QString, Decimal>>& imported)
{
    const QString warehouse = cbbStock->currentText().trimmed();
    BillLineCalc::Cells rows = cells();
    // Every row is cleared first, so rows with no import entry or an unknown barcode end up empty.
    BillLineCalc::clearRows(rows);
    BillProductLookup lookup(m_session.connection());
    bool dropped = false;
    guarded(m_messenger, sameBox(Notice::Box::Error), [&] {
        // Imported entry i goes into grid row i, and a blank barcode leaves its row empty.
        // Example: with a 3-row grid, a fourth entry with a barcode stops the loop and sets
        // dropped.
        for (int i = 0; i < imported.size(); ++i) {
            const QString barcode = imported.at(i).first.trimmed();
            if (barcode.isEmpty())
                continue;
            if (i >= rows.size()) {
                dropped = true;
                break;
            }
            const std::optional<db::Row> product = lookup.stockedByBarcode(warehouse, barcode);
            // A barcode that is not stocked in the warehouse leaves its row empty without a
            // message.
            if (!product)
                continue;
            QStringList& row = rows[i];
            putProductCells(row, *product);
            // The book quantity is written without a pattern, and the counted quantity is kept
            // exact.
            row[C::CBook] = NumberFormat::format(product->decimal(QStringLiteral("SPQTY")), QString());
            row[C::CCounted] = exactText(imported.at(i).second);
            row[C::CNote] = productText(*product, "SPNOTE");
        }
    });
    // The cells are set after guarded, so rows filled before a lookup error are kept; recalcAt(-1,
    // -1) then derives the differences.
    setCells(rows);
    recalcAt(-1, -1);
    if (dropped)
        m_messenger.information(kTooManyRows);
}

QString StockCountBillDialog::lineField(int column) const
{
    static const QStringList own{"SPSYSQTY", "SPPDQTY", "SPQTY", "SPNOTE"};
    // Column 8 gives "SPSYSQTY" and column 9 gives "SPPDQTY"; other columns go to the base class.
    return column >= 8 && column - 8 < own.size() ? own.at(column - 8) : BillEntryDialog::lineField(column);
}

} // namespace qv

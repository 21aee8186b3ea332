/*
 * Implements the stock-count entry dialog. After the product columns, each line has the book
 * quantity, the counted quantity, the difference and a note, and only the code, count and note
 * cells can be edited. BillLineCalc::countLines recomputes every line after an edit, and lines
 * convert to and from cells in that same column order. The kind action imports counting-device
 * data: after a warehouse check and a notice it runs TfrmExportInPD, then refills the grid by
 * looking up each barcode among the products stocked in the chosen warehouse.
 */
#include "ui/TfrmKCPDBill.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "core/NumberFormat.h"
#include "services/BillProductLookup.h"
#include "services/Session.h"
#include "ui/TfrmExportInPD.h"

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

TfrmKCPDBill::TfrmKCPDBill(Session& session, Messenger& messenger, QWidget* parent)
    : TfrmBaseBillForm(session, messenger, BillKind::StockCount, parent)
{
    setObjectName(QStringLiteral("frmKCPDBill"));
    setUp();
    kindAction()->setText(QStringLiteral("从盘点机中导入"));
    kindAction()->setVisible(true);
    connect(kindAction(), &QAction::triggered, this, &TfrmKCPDBill::importClicked);
}

void TfrmKCPDBill::addKindFields()
{
    cbbStock = addWarehouseField(QStringLiteral("cbbStock"), QStringLiteral("盘点仓库"));
}

void TfrmKCPDBill::showEvent(QShowEvent* event)
{
    TfrmBaseBillForm::showEvent(event);
    // The zero-delay timer moves focus to the grid after the show has finished; because grid() is
    // the context object, the call is dropped if the grid is gone.
    QTimer::singleShot(0, grid(), [g = grid()] { g->setFocus(); });
}

QStringList TfrmKCPDBill::kindTitles() const
{
    return {QStringLiteral("系统库存"), QStringLiteral("实际库存"), QStringLiteral("损溢数量"),
            QStringLiteral("备注")};
}

bool TfrmKCPDBill::isEditableColumn(int column) const
{
    return column == C::PCode || column == C::CCounted || column == C::CNote;
}

bool TfrmKCPDBill::isNumericColumn(int column) const
{
    return column == C::CCounted;
}

void TfrmKCPDBill::calculate(BillLineCalc::Cells& rows, int, int)
{
    BillLineCalc::countLines(rows, formats());
}

bool TfrmKCPDBill::productWarehouse(QString& warehouse)
{
    // The warehouse text is written out before the check runs, whatever the check returns.
    warehouse = cbbStock->currentText().trimmed();
    return comboChosen(cbbStock, QStringLiteral("请选择仓库。"), false);
}

void TfrmKCPDBill::fillKindColumns(QStringList& row, const db::Row& product)
{
    row[C::CBook] = productNumber(product, "SPQTY").format(m_session.settings().countSet);
    // Counted and difference cells are cleared so that a newly chosen product starts without a
    // count.
    row[C::CCounted].clear();
    row[C::CDifference].clear();
    row[C::CNote] = productText(product, "SPNOTE");
}

void TfrmKCPDBill::headerFromForm(BillHeader& h)
{
    h.warehouse = cbbStock->currentText().trimmed();
}

BillLine TfrmKCPDBill::lineFromCells(const QStringList& row) const
{
    BillLine l = productLine(row);
    l.sysQty = cellNumber(row.at(C::CBook));
    l.countedQty = cellNumber(row.at(C::CCounted));
    // On a count line, qty holds the difference cell.
    l.qty = cellNumber(row.at(C::CDifference));
    l.note = row.at(C::CNote).trimmed();
    return l;
}

void TfrmKCPDBill::headerToForm(const BillHeader& h, bool)
{
    cbbStock->setEditText(h.warehouse);
}

QStringList TfrmKCPDBill::cellsFromLine(const BillLine& l) const
{
    const QString& count = m_session.settings().countSet;
    return productCells(l) << l.sysQty.format(count) << l.countedQty.format(count) << l.qty.format(count)
                           << l.note;
}

void TfrmKCPDBill::clearKindFields()
{
    cbbStock->setEditText(m_session.settings().defaultCK);
}

bool TfrmKCPDBill::CheckBillInfo()
{
    if (!employeeChosen())
        return false;
    if (!comboChosen(cbbStock, QStringLiteral("请选择仓库"), true))
        return false;
    // Name, book, counted and difference cells must all be filled; the checks stop at the first
    // one that fails, with the employee checked first.
    if (!gridComplete({C::PName, C::CBook, C::CCounted, C::CDifference})) {
        m_messenger.warning(QStringLiteral("表格中的商品资料填写不完整。如：本次盘点数量等商品信息"));
        return false;
    }
    return true;
}

bool TfrmKCPDBill::runImport(QList<QPair<QString, Decimal>>& rows)
{
    TfrmExportInPD dialog(m_session, m_messenger, this);
    if (!dialog.run())
        return false;
    rows = dialog.rows();
    return true;
}

void TfrmKCPDBill::importClicked()
{
    if (!linesEditable())
        return;
    if (!comboChosen(cbbStock, QStringLiteral("请选择盘点仓库。"), false))
        return;
    m_messenger.information(QStringLiteral("提示：导入盘点机数据将会覆盖当前表格数据。"));
    QList<QPair<QString, Decimal>> rows;
    if (!runImport(rows))
        return;
    fillImported(rows);
}

void TfrmKCPDBill::fillImported(const QList<QPair<QString, Decimal>>& imported)
{
    const QString warehouse = cbbStock->currentText().trimmed();
    const QString& count = m_session.settings().countSet;
    BillLineCalc::Cells rows = cells();
    // Every row is cleared first, so the import replaces the whole grid, and imported entry i
    // always lands in grid row i.
    BillLineCalc::clearRows(rows);
    BillProductLookup lookup(m_session.connection());
    bool dropped = false;
    try {
        for (int i = 0; i < imported.size(); ++i) {
            const QString barcode = imported.at(i).first.trimmed();
            // A blank barcode leaves its row empty but still uses up its index.
            if (barcode.isEmpty())
                continue;
            // Example: entries A, blank, B into a two-row grid fill row 0 with A, leave row 1
            // empty and stop at B with the too-many-rows notice; trailing blank entries never
            // raise that notice.
            if (i >= rows.size()) {
                dropped = true;
                break;
            }
            const std::optional<db::Row> product = lookup.stockedByBarcode(warehouse, barcode);
            // A barcode not stocked in the chosen warehouse leaves its row empty without any
            // message.
            if (!product)
                continue;
            QStringList& row = rows[i];
            putProductCells(row, *product);
            row[C::CBook] = NumberFormat::format(product->decimal(QStringLiteral("SPQTY")), QString());
            row[C::CCounted] = imported.at(i).second.format(count);
            row[C::CNote] = productText(*product, "SPNOTE");
        }
    } catch (const Error& e) {
        // Rows filled before the error are still written to the grid below.
        m_messenger.error(e.message());
    }
    setCells(rows);
    recalcAt(-1, -1);
    if (dropped)
        m_messenger.information(kTooManyRows);
}

} // namespace qv

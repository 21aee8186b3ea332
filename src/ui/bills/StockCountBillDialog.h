#pragma once

#include "ui/bills/BillEntryDialog.h"

#include <QPair>

namespace qv {

// The stock-count entry dialog "frmKCPDBill" (仓库盘点单): per product the book quantity, the counted
// quantity and their difference; counts can also come from a stocktaking device's text file.
class StockCountBillDialog : public BillEntryDialog
{
    Q_OBJECT

public:
    static inline const QString kTooManyRows =
        QStringLiteral("盘点机数据超过表格行数，超出的部分没有导入，请在下一张盘点单中录入。");

    StockCountBillDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Puts imported counts (barcode, counted quantity; row i of the import goes to grid row i) into an
    // emptied grid: products with a stock row in the warehouse get their book quantity; others leave
    // their row empty.
    void fillImported(const QList<QPair<QString, Decimal>>& rows);

public Q_SLOTS:
    void importClicked(); // "更多" → "从盘点机中导入"

protected:
    int columnCount() const override { return BillLineCalc::CountColumns; }
    QStringList kindTitles() const override;
    bool isEditableColumn(int column) const override;
    bool isNumericColumn(int column) const override;
    int enterTarget(int) const override { return -2; }
    // A repeated scan counts one more: the counted column rises, the book quantity stays.
    int quantityColumn() const override { return BillLineCalc::CCounted; }
    int focusColumnAfterPick() const override { return BillLineCalc::CCounted; }
    int saveColumn() const override { return BillLineCalc::CDifference; }
    void calculate(BillLineCalc::Cells& rows, int currentRow, int currentColumn) override;
    bool productWarehouse(QString& warehouse) override;
    void fillKindColumns(QStringList& row, const db::Row& product) override;
    void headerFromForm(BillHeader& header) override;
    BillLine lineFromCells(const QStringList& row) const override;
    void headerToForm(const BillHeader& header, bool copying) override;
    QStringList cellsFromLine(const BillLine& line) const override;
    void addKindFields() override;
    void clearKindFields() override;
    bool CheckBillInfo() override;
    void focusField(BillEditor::Field field) override;
    QString displayPattern(int column) const override;
    QString lineField(int column) const override;
    QString newTitle() const override { return QStringLiteral("新建盘点单"); }
    QString editTitle() const override { return QStringLiteral("编辑盘点单"); }
    QString viewTitle() const override { return QStringLiteral("查看盘点单"); }
    void showEvent(QShowEvent* event) override;

    // Runs the import dialog; false when the user did not confirm. Tests replace it.
    virtual bool runImport(QList<QPair<QString, Decimal>>& rows);

    QComboBox* cbbStock = nullptr;
};

} // namespace qv

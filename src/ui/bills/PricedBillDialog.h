#pragma once

#include "ui/bills/BillEntryDialog.h"

class QToolButton;

namespace qv {

// The entry dialog of the priced bills, stock-in and stock-out: partner, types, warehouse, order and
// invoice numbers, the priced grid (quantity, unit price, discount, price after discount, amount, note
// and the hidden cost price) and the money boxes with the whole-bill discount.
class PricedBillDialog : public BillEntryDialog
{
    Q_OBJECT

public:
    PricedBillDialog(Session& session, Messenger& messenger, BillKind kind, QWidget* parent = nullptr);

    // A new bill with the header (but not the codes and date) and the lines of another; shows modally.
    void CopyRecord(const QString& billCode);
    void prepareCopy(const QString& billCode);

public Q_SLOTS:
    void partnerClicked();        // the button of edtCustom, Enter in it
    void priceHistoryClicked();   // btnSelectPrice in column 9
    void selectFromBillClicked(); // "更多" → "从出库单中选择" / "从入库单中选择"

protected:
    int columnCount() const override { return BillLineCalc::PricedColumns; }
    QStringList kindTitles() const override;
    bool isEditableColumn(int column) const override;
    bool isNumericColumn(int column) const override;
    int enterTarget(int column) const override;
    int saveColumn() const override { return BillLineCalc::PAmount; }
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
    QString newTitle() const override;
    QString editTitle() const override;
    QString viewTitle() const override;

    // Pickers; tests replace them.
    virtual void choosePartner();
    virtual void chooseType(QLineEdit* box, int lookupKind);
    // The lines chosen in the bill selection dialog; false when cancelled.
    virtual bool chooseSourceLines(QList<BillLine>& lines);

    bool isStockIn() const { return kind() == BillKind::StockIn; }
    void updateDue();
    void placePriceButton();

    QLineEdit* edtCustom = nullptr;
    QLineEdit* edtAddr = nullptr;
    QLineEdit* edtPhone = nullptr;
    QLineEdit* edtMan = nullptr;
    QLineEdit* edtShType = nullptr;
    QLineEdit* edtMoneyType = nullptr;
    QComboBox* cbbStock = nullptr;
    QLineEdit* edtDBillCode = nullptr;
    QLineEdit* edtFPCode = nullptr;
    QLineEdit* edtSumQty = nullptr;
    QLineEdit* edtSumMoney = nullptr;
    QLineEdit* edtYhMoney = nullptr;
    QLineEdit* edtYsMoney = nullptr;
    QLineEdit* edtGetedMoney = nullptr;
    QLineEdit* edtJK = nullptr;
    QToolButton* btnSelectPrice = nullptr;
};

} // namespace qv

/*
 * Declares the transfer dialog's overrides of BillEntryDialog: its column set, Enter order and
 * save column, the hooks that map between form and bill, and the checks and focus handling for its
 * two warehouse boxes. The four widget pointers stay null until addKindFields fills them.
 */
#pragma once

#include "ui/bills/BillEntryDialog.h"

namespace qv {

// The transfer entry dialog "frmCKDBBill" (仓库调货单): goods moved from a sending to a receiving
// warehouse at a stated unit cost; no partner and no money due.
class TransferBillDialog : public BillEntryDialog
{
    Q_OBJECT

public:
    TransferBillDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

protected:
    int columnCount() const override { return BillLineCalc::TransferColumns; }
    QStringList kindTitles() const override;
    bool isEditableColumn(int column) const override;
    bool isNumericColumn(int column) const override;
    // Declared out of line, unlike the stock-count dialog's fixed -2, because transfer lines chain
    // Enter through the four kind columns.
    int enterTarget(int column) const override;
    int saveColumn() const override { return BillLineCalc::TAmount; }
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
    QString newTitle() const override { return QStringLiteral("新建调货单"); }
    QString editTitle() const override { return QStringLiteral("编辑调货单"); }
    QString viewTitle() const override { return QStringLiteral("查看调货单"); }
    void showEvent(QShowEvent* event) override;

    // Both boxes are created by addKindFields; the sending box also takes focus when the dialog is
    // shown outside view mode.
    QComboBox* cbbOutStock = nullptr;
    QComboBox* cbbInStock = nullptr;
    QLineEdit* edtSumQty = nullptr;
    QLineEdit* edtSumMoney = nullptr;
};

} // namespace qv

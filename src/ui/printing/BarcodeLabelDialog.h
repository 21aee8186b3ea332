#pragma once
// TfrmPrintBarCode: "打印条码标签".

#include "data/Row.h"

#include <QDialog>

class QTableWidget;

namespace qv {

class Messenger;
class Session;
class TemplateManagerDialog;

// Price and barcode labels: products are added from the product picker (those without a barcode are
// skipped), each row says how many labels it needs, and the labels print through the templates of kind
// btBarCodeBySn. The list starts empty every time the dialog opens.
class BarcodeLabelDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kNothing =
        QStringLiteral("没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。");

    BarcodeLabelDialog(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Appends the products (picker rows) in order; returns how many were added.
    int addProducts(const db::Rows& products);
    void clearProducts();
    // The rows as the grid holds them (fmBarCode), counts as typed.
    db::Rows labelList() const;
    // One row per label (fmPrintBarCode).
    db::Rows printRows() const;
    void printClicked();
    QTableWidget* grid() const { return m_grid; }

protected:
    // The product picker (multiple selection); empty when cancelled.
    virtual db::Rows pickProducts();
    // Shows the template manager over the label rows.
    virtual void showManager(TemplateManagerDialog& manager, const db::Rows& labels);

private:
    Session& m_session;
    Messenger& m_messenger;
    QTableWidget* m_grid;
    db::Rows m_rows;
};

} // namespace qv

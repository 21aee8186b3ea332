#pragma once

#include "ui/basedata/RecordDialog.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace qv {

class ProductListPage;
struct Product;

// The product dialog: code (automatic codes "S…" when "自动编码" is ticked), name with its live quick
// code, barcode, class (picked in the class dialog), state, model (规格), brand, colour and unit (free
// text or picked from their lookup lists), the two preset prices, the stock limits and a remark. While
// changing, "修改编码" renames the code through every bill line and stock row. Stored rows show in the
// product list that opened the dialog, when there is one.
class ProductDialog : public RecordDialog
{
    Q_OBJECT

public:
    static inline const QString kStateBlank = QStringLiteral("使用状态不能为空。");
    static inline const QString kStopQuestion =
        QStringLiteral("是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？");
    static inline const QString kRenamed =
        QStringLiteral("编码修改成功，刷新商品资料窗口将会看到已修改的编码。");

    ProductDialog(Session& session, Messenger& messenger, ProductListPage* list = nullptr, QWidget* parent = nullptr);

    // Prepare the dialog and show it modally.
    void AddRecord();
    void EditRecord(const QString& code);

    // The same without showing (for callers and tests that show the dialog themselves).
    void prepareAddRecord();
    // Fills the boxes from the stored product; throws qv::Error when it does not exist.
    void prepareEditRecord(const QString& code);

public Q_SLOTS:
    void renameClicked();         // btnEditCode "修改编码"
    void autoCodeClicked();       // btnAutoCode "自动编码"
    void classClicked();          // the button of cbbCls
    void lookupClicked(int kind); // the buttons of edtColor (1), edtPinPai (2), edtKG (3), edtDW (6)

protected:
    bool Validate() override;
    bool SaveNew() override;
    bool SaveEdit() override;
    void showEvent(QShowEvent* event) override;

    // The class dialog on ZlSpClass: "ID)name", or empty when closed without a choice.
    virtual QString pickClass();
    // The lookup list of `kind`: the chosen entry, or empty.
    virtual QString pickLookup(int kind);

private:
    QLineEdit* addLine(const char* name);
    void proposeAutoCode();
    void afterAdd();
    // The boxes as a product; false (after a warning) when a number box holds no number.
    bool readInput(Product& p);
    // The texts, state and class of the boxes (no numbers).
    void readTexts(Product& p) const;
    // Moves to the box of a field the store named in a refusal.
    void focusField(const QString& field) override;

    QPointer<ProductListPage> m_list;
    // Class and unit of the last product saved, offered again for the next one.
    QString m_lastClass;
    QString m_lastUnit;
    QLineEdit* m_edtName;
    QLineEdit* m_edtSn;
    QLineEdit* m_cbbCls;
    QComboBox* m_cbbState;
    QLineEdit* m_edtKG;
    QLineEdit* m_edtPinPai;
    QLineEdit* m_edtColor;
    QLineEdit* m_edtDW;
    QLineEdit* m_edtInPrice;
    QLineEdit* m_edtOutPrice;
    QLineEdit* m_edtHi;
    QLineEdit* m_edtLow;
    QLineEdit* m_edtRemark;
    QLineEdit* m_edtIMCode;
    QCheckBox* m_btnAutoCode;
    QPushButton* m_btnEditCode;
};

} // namespace qv

#pragma once

#include "ui/basedata/SearchableListPage.h"

class QCheckBox;
class QRadioButton;

namespace qv {

class Decimal;

// The product list "商品资料管理" (module mmSpInfo): class tree on the left, search bar, batch selection
// with tick boxes, the batch changes and quick-code generation of the "更多" menu, delete with the use
// check. Adding and changing go through ProductDialog; the rows it stores show without a refresh.
class ProductListPage : public SearchableListPage
{
    Q_OBJECT

public:
    static inline const QString kEmpty = QStringLiteral("当前没有商品记录。");
    static inline const QString kBatchHint =
        QStringLiteral("多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除");
    static inline const QString kChooseToDelete = QStringLiteral("请选择需要删除的商品。");
    static inline const QString kChooseToChange = QStringLiteral("请选择需要操作的商品。");
    static inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除当前选中的商品资料。");
    static inline const QString kBatchQuestion = QStringLiteral("是否真的要操作当前选中的商品资料。");
    static inline const QString kPageQuestion =
        QStringLiteral("是否执行批量操作，执行后将对当前表格中的数据进行设置。");
    static inline const QString kPageClassQuestion = QStringLiteral("是否对当前表格中的商品批量设置分类？");
    static inline const QString kBadNumber = QStringLiteral("请输入一个合法的数值。");

    // The batch changes of the "批量操作" menu.
    enum class Batch { Stop, Start, High, Low, Class };

    ProductListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);

    QString moduleMenuName() const override { return QStringLiteral("mmSpInfo"); }

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void RefreshRecord(const ListFilter& filter = {}) override;
    void PrintRecord() override {}
    void FillComboBoxField() override;
    QString captionTableName() const override { return QStringLiteral("ZLSPINFO"); }

    bool batchMode() const;
    // The codes of the ticked rows (batch selection) in their present order.
    QStringList checkedCodes() const;
    // The trimmed codes of every row of the page shown.
    QStringList pageCodes() const;

public Q_SLOTS:
    void stateClicked();        // btnState "不显示已停用商品"
    void batchToggled(bool on); // CheckBox1 "批量选择"
    void runBatch(Batch what);  // N11, N15, N16, N17, N18
    void makeQuickCodes();      // N9 "生成拼音简码"
    void classOperations();     // btnClass
    void importClicked();       // btnPrint "导入"

protected:
    QString captionTable() const override { return QStringLiteral("ZLSPINFO"); }
    void firstShow() override;

    // The class dialog on ZlSpClass: "ID)name", or empty when closed without a choice. With `maintain`
    // the choice is ignored.
    virtual QString pickClass(bool maintain);
    // The product import; the list refreshes afterwards.
    virtual void openImport();
    // The barcode label printer.
    virtual void openBarcodePrinter();

private:
    void openDialog(bool adding);
    void refreshAfterChange();

    QCheckBox* m_btnState;
    QCheckBox* m_checkBox1;
    QRadioButton* m_rbAll;
    QRadioButton* m_rbClear;
};

} // namespace qv

#pragma once

#include "data/Row.h"
#include "services/basedata/ProductPicker.h"

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class ClassTreeView;
class SearchHint;
class GridView;
class Messenger;
class Session;

// The product picker: products in use with their stock in one warehouse, searched by code, name,
// model (规格), barcode or quick code, filtered by the class tree, paged; "新增" adds a product.
class ProductPickerDialog : public QDialog
{
    Q_OBJECT

public:
    static inline const QString kHint =
        QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索");
    static inline const QString kEmpty = QStringLiteral("没有商品信息。");

    // `warehouse` names the warehouse whose stock column shows (empty: no stock shown as 0).
    ProductPickerDialog(Session& session, Messenger& messenger, const QString& warehouse = QString(),
                 QWidget* parent = nullptr);

    // Set by the caller before showing: the warehouse whose stock shows (m_warehouse, from the constructor),
    // the kind of bill ("RK", "CK", "DB", "PD" or empty) and whether the caller fills the list itself
    // (a barcode scan) so that the picker must not load it.
    QString m_warehouse;
    QString m_billKind;
    bool bIsSnScan = false;

    // Loads the first page; with a non-blank `key` searches for it at once.
    void load(const QString& key = QString());
    // Shows modally; true when a product was chosen.
    bool choose();
    // Keeps the bill kind, loads the tree and (unless bIsSnScan) the list, sets the columns the bill kind
    // shows, and shows modally; true when a product was chosen.
    bool ShowSpInfo(const QString& billType);
    // The same steps without showing.
    void prepare(const QString& billType);
    bool m_chosen = false;
    // The chosen product row (ZLSPINFO columns plus the stock column "KCSL"), when m_chosen: the first
    // ticked row.
    std::optional<db::Row> chosen() const;
    // Every ticked row, in the grid's order, when m_chosen.
    db::Rows chosenRows() const;
    // A barcode scan hands the rows it found.
    void setRows(db::Rows rows);

    GridView* grid() const;
    ClassTreeView* classTree() const { return m_tree; }
    QLineEdit* searchEdit() const { return m_edtSpKey; }
    int pageIndex() const { return m_pageIndex; }
    int rowCount() const;
    bool isHintShown() const;

public Q_SLOTS:
    void selectClicked();    // ToolButton1, double click, Enter in the grid
    void addClicked();       // btnAddUnit "新增"
    void selectAllClicked(); // ToolButton2 "全选"
    void clearAllClicked();  // ToolButton3 "全清"
    void previousPage();
    void nextPage();
    void changePageSize();

protected:
    // Adds a product through the product dialog (modal).
    virtual void addRecord();

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(QWidget* bar, const char* name, const QString& caption);
    void loadWith(const QList<qint64>& classIds, const QString& key);
    void fetchPage();
    void updateLabels();
    void ensureTree();
    void applyLayout();

    Session& m_session;
    Messenger& m_messenger;
    ClassTreeView* m_tree;
    QLineEdit* m_edtSpKey;
    GridView* m_grid;
    SearchHint* m_hint = nullptr;
    QLabel* m_lbPage;
    QLabel* m_lbTotal;
    QLabel* m_lbCount;
    ProductPicker::Select m_select;
    int m_pageIndex = 0;
    bool m_treeLoaded = false;
    bool m_layoutApplied = false;
};

} // namespace qv

#pragma once

#include "services/stock/StockMaintenance.h"
#include "ui/reports/QueryPage.h"

class QCheckBox;
class QFrame;
class QLineEdit;
class QPushButton;

namespace qv {

class ClassTreeView;
class PopupComboBox;

// TfrmViewStock "库存查看": the stock records with their products, searched by warehouse, class or one
// field, with the hand corrections of the more menu (costs, recalculation, deletion), the summary of the
// limits and the warning list. Rows of disabled products are grey; enabled rows below the quantity typed
// in "edtQty" are red.
class StockViewPage : public QueryPage
{
    Q_OBJECT

public:
    static inline const QString kNoStock = QStringLiteral("没有库存数据。");
    static inline const QString kChooseField = QStringLiteral("请先选择查询字段。");
    static inline const QString kRecalcQuestion = QStringLiteral(
        "当前计算记录大于500条，建议按分类或查询出所需的记录执行计算，是否继续计算当前的库存记录？");

    StockViewPage(Session& session, Messenger& messenger, const ReportDefinition& report, QWidget* parent = nullptr);

    // 刷新: every stock record.
    void RefreshRecord() override;
    void PrintRecord() override;

    // The loads of the search bar and the tree.
    void loadAll();
    void loadClass(const QList<qint64>& classIds);
    void loadWarehouse();
    void search();

    // The more menu and the tip menu.
    void setCustomCost();        // N3
    void setPresetCost();        // N4
    void setLastInCost();        // N5
    void setPresetCostOfPage();  // N7
    void setLastInCostOfPage();  // N8
    void recalculate();          // N10
    void deleteRecord();         // N11
    void showSummary();          // N12
    void showWarnings();         // N13

    ClassTreeView* classTree() const { return m_tree; }
    PopupComboBox* warehouseBox() const { return m_cbbStock; }
    PopupComboBox* fieldBox() const { return m_cbbField; }
    QLineEdit* keyEdit() const { return m_edtKey; }
    QCheckBox* exactBox() const { return m_cbxLike; }
    QLineEdit* qtyEdit() const { return m_edtQty; }
    QFrame* summaryPanel() const { return m_tipPanel; }
    // The summary counts shown in the panel ("n 条").
    QString summaryText(int line) const;
    // True when the row is painted red (enabled, quantity below the typed number).
    bool isRowRed(int row) const;

private:
    QWidget* buildSearchBar();
    QFrame* buildTipPanel();
    void buildMenus();
    ReportFilter baseFilter() const;
    void addWarehouse(ReportFilter& f) const;
    // The current row's record, or a warning with `emptyText` when the grid holds none.
    std::optional<StockKey> currentKey(const QString& emptyText, bool information = false);
    QList<StockKey> pageKeys() const;
    void fillFields();

    ClassTreeView* m_tree = nullptr;
    PopupComboBox* m_cbbStock = nullptr;
    PopupComboBox* m_cbbField = nullptr;
    QLineEdit* m_edtKey = nullptr;
    QCheckBox* m_cbxLike = nullptr;
    QLineEdit* m_edtQty = nullptr;
    QFrame* m_tipPanel = nullptr;
    QList<class QLabel*> m_tipCounts;
};

} // namespace qv

#pragma once

#include "services/bills/BillEditor.h"
#include "services/bills/BillKind.h"
#include "services/bills/BillListQuery.h"
#include "ui/basedata/SearchableListPage.h" // TFieldObj
#include "ui/bills/BillListBase.h"
#include "services/query/GridColumn.h"

#include <QDate>
#include <QList>
#include <functional>
#include <utility>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qv {

class GridView;
class TemplateManagerDialog;
class PopupComboBox;

// A bill list of one kind: the search panel on the left (year and month shortcuts, search field and
// value, date range, audit-state radio buttons), the bill headers above and the lines of the selected
// bill below. It carries the actions every kind shares: new, edit, copy, view (through BillForms),
// delete (BillStore), audit and un-audit (StockPosting) with the list's refusals, print, paging and the
// current-month refresh. The concrete lists give the columns, the title and their own messages.
class BillListPage : public BillListBase
{
    Q_OBJECT

public:
    static inline const QString kNoRecord = QStringLiteral("当前没有记录。");
    static inline const QString kAuditedNoEdit = QStringLiteral("已审核的单据不能修改，请点击去审后再修改。");
    static inline const QString kChooseForEdit = QStringLiteral("请选择一张单据后点修改。");
    static inline const QString kChooseForCopy = QStringLiteral("请选择一张单据后再操作。");
    static inline const QString kAuditedNoDelete = QStringLiteral("单据已审核不能删除，请点击去审后再删除。");
    static inline const QString kDeleteQuestion = QStringLiteral("是否真的要删除当前选中的单据？");
    static inline const QString kDeleteFailed = QStringLiteral("单据删除失败。错误信息：");
    static inline const QString kOpenFailed = QStringLiteral("打开窗体失败。");
    static inline const QString kNothingToPrint = QStringLiteral("没有数据可打印。");
    static inline const QString kClickRow = BillEditor::kClickRow;
    static inline const QString kWaitText = QStringLiteral("下载数据");

    BillListPage(Session& session, Messenger& messenger, BillKind kind, QWidget* parent = nullptr);

    BillKind kind() const { return m_kind; }
    QString moduleMenuName() const override;
    QString captionTableName() const override;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    // A new search for the current month, every state, no field filter (the arguments are not used).
    void RefreshRecord(const ListFilter& filter = {}) override;
    void PrintRecord() override;
    void confirmChoice() override;
    void CancelRecord() override;
    void CopyRecord() override;

    // Rebuilds the search-field list from the kind's searchable columns and their stored captions.
    virtual void FillComboBoxField();
    // Runs a search from page 1; errors are shown in an error box.
    virtual void SearchRecord(const QDate& beginDate, const QDate& endDate, BillState state, bool like,
                              const QString& fieldValue, const QString& fieldName);

    // The search panel's actions.
    void search();                         // "查询(&S)"
    void chooseYear(const QString& item);  // an item of lsbYear
    void chooseMonth(const QString& item); // an item of lsbMonth
    // The date range of a year shortcut: "今年", "去年", "前年" count from `today`, "上一年" and "下一年"
    // from the year of `begin`.
    static std::pair<QDate, QDate> yearRange(const QString& item, const QDate& begin, const QDate& today);
    // The date range of a month shortcut ("1月份" … "12月份", "全年", "上半年", "下半年") in `year`.
    static std::pair<QDate, QDate> monthRange(const QString& item, int year);

    const BillSearch& searchObj() const { return m_search; }
    QList<SearchField> searchFields() const { return m_fields; }
    GridView* detailGrid() const { return m_detail; }
    // Loads the lines of the header row under the cursor into the line grid.
    void loadLines();
    // The bill whose lines the line grid shows (empty when none).
    const QString& linesBillCode() const { return m_linesCode; }

protected:
    // Shows the print template manager for the bill (tests replace the modal part).
    virtual void showPrintManager(TemplateManagerDialog& manager, const QString& billCode);
    // The message of "查看" without a bill code.
    virtual QString viewWithoutCodeMessage() const = 0;
    // Adds "已结算单据" / "未结算单据" to the state group (stock-in and stock-out lists).
    void addSettledFilter();
    SettledFilter settledFilter() const;
    void setColumns(const QList<GridColumn>& headerColumns, const QList<GridColumn>& lineColumns);

    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildSearchPanel();
    void setRange(const QDate& begin, const QDate& end);
    // Shows the range in the date boxes and searches it with the current state and field.
    void searchRange(const std::pair<QDate, QDate>& range);
    // Runs a bill dialog and what follows it; a failure is shown after kOpenFailed.
    void openForm(const std::function<void()>& open);
    static bool isAudited(const db::Row& row);
    // The code of the bill under the cursor; empty (after a warning) when the list has no bill, when
    // `auditedMessage` is given and the bill is audited, or when the row has no code.
    QString chosenBill(const QString& noCodeMessage, const QString& auditedMessage = QString());
    void chooseState(BillState state);
    void post(bool auditing);
    void reloadCurrentRow();
    std::optional<db::Row> currentBill(bool& empty) const;

    BillKind m_kind;
    BillSearch m_search;
    QList<SearchField> m_fields;
    QString m_linesCode;
    bool m_shown = false;

    QListWidget* m_lsbYear = nullptr;
    QListWidget* m_lsbMonth = nullptr;
    PopupComboBox* m_cbbField = nullptr;
    QLineEdit* m_edtKey = nullptr;
    QCheckBox* m_cbxLike = nullptr;
    QDateEdit* m_dt1 = nullptr;
    QDateEdit* m_dt2 = nullptr;
    QPushButton* m_btnSearch = nullptr;
    QButtonGroup* m_states = nullptr;
    QRadioButton* m_btnOvered = nullptr;
    QRadioButton* m_btnNoOver = nullptr;
    QWidget* m_stateBox = nullptr;
    GridView* m_detail = nullptr;
};

} // namespace qv

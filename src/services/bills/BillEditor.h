#pragma once

#include "core/Error.h"
#include "core/Notice.h"
#include "data/Connection.h"
#include "services/bills/Bill.h"
#include "services/stock/StockPosting.h"

#include <QStringList>
#include <optional>

namespace qv {

// The save and audit workflow of a bill, without a window: the header rules in the order the entry form
// checks them, the stock sufficiency question, saving new and edited bills, what follows a save, auditing
// and un-auditing with the checks of each entry point, and the one mapping from a posting outcome to the
// message and box the user sees. The entry form and the bill list keep only layout, keys and grid.
class BillEditor
{
public:
    // Where a posting was started: the boxes of some outcomes differ between the two.
    enum class EntryPoint { EntryForm, BillList };
    // The field a refusal is about; the form moves there (opens the picker or the drop-down). A refusal
    // thrown as qv::Error names it by fieldId() in Error::field().
    enum class Field { None, Handler, Partner, Warehouse, InWarehouse, OutWarehouse, StockType, Lines };
    struct Refusal
    {
        QString message;
        Field field = Field::None;
    };
    // What follows a successful save.
    enum class AfterSave {
        Done,        // "单据保存成功。": the operator may not audit here
        AuditAtOnce, // SaveAndSh is 1: audit without asking
        AskAudit     // ask kAskAudit first
    };
    struct PostResult
    {
        bool ok = false;
        Notice notice;
    };

    static inline const QString kNoHandler = QStringLiteral("请选择经手人。");
    static inline const QString kNoPartner = QStringLiteral("请选择对方单位。");
    static inline const QString kNoWarehouse = QStringLiteral("请选择仓库");
    static inline const QString kNoInWarehouse = QStringLiteral("请选择调入仓库");
    static inline const QString kNoOutWarehouse = QStringLiteral("请选择调出仓库");
    static inline const QString kSameWarehouse = QStringLiteral("调出与调入仓库不能相同");
    static inline const QString kNoStockInType = QStringLiteral("请选择入库类型");
    static inline const QString kNoStockOutType = QStringLiteral("请选择出库类型");
    static inline const QString kWarehouseMissing = QStringLiteral("仓库【%1】不存在，请重新选择。");
    static inline const QString kWarehouseStopped = QStringLiteral("仓库【%1】已停用，请重新选择。");
    // A bill without a complete line: the grid's words, whichever door the bill came through.
    static inline const QString kLinesIncomplete =
        QStringLiteral("表格中的商品资料填写不完整。如：数量、单价等商品信息");
    static inline const QString kCountLinesIncomplete =
        QStringLiteral("表格中的商品资料填写不完整。如：本次盘点数量等商品信息");
    static inline const QString kSaving = QStringLiteral("正在存入数据，请稍后...");
    static inline const QString kSaveFailed = QStringLiteral("保存失败");
    static inline const QString kSaved = QStringLiteral("单据保存成功。");
    // A line priced below zero (a typing slip as a rule: it would give a negative cost or revenue).
    static inline const QString kAskNegativePrice =
        QStringLiteral("第 %1 行商品【%2】的单价是负数（%3），是否继续保存该单据？");
    // Closing a bill whose lines were typed and not saved: save first? If not: really drop them?
    static inline const QString kAskSaveOnClose = QStringLiteral("本单据录入的内容还没有保存，是否保存？");
    static inline const QString kAskDiscardOnClose =
        QStringLiteral("不保存就关闭，本单据录入的内容将全部丢失。确定不保存关闭吗？");
    static inline const QString kAskAudit = QStringLiteral("单据保存成功，审核后单据正式生效，是否审核？");
    static inline const QString kSavedAndAudited = QStringLiteral("单据信息已保存并审核入账成功。");
    static inline const QString kAuditedAfterSave = QStringLiteral("单据信息已审核入账成功。");
    static inline const QString kAuditFailedAfterSave =
        QStringLiteral("单据审核失败，请关闭该窗口，刷新后重试。");
    static inline const QString kNotSaved = QStringLiteral("单据未保存，不能执行审核过程。");
    static inline const QString kAuditDone = QStringLiteral("审核成功，本单据已生效！");
    static inline const QString kAuditFailed = QStringLiteral("审核失败，请关闭窗口重试。");
    static inline const QString kLinesNotSaved =
        QStringLiteral("单据明细信息保存失败，不能审核，请在单据列表界面删除本单据后重新录入");
    static inline const QString kClickRow = QStringLiteral("请点击需要操作的数据行。");

    BillEditor(db::Connection& con, QString operatorLogin);

    // The header rules of a save, in the entry form's order: handler, partner (stock-in and stock-out),
    // warehouse(s), stock-in or stock-out type, then different warehouses on a transfer. Nothing when the
    // header passes.
    static std::optional<Refusal> checkHeader(const BillHeader& header);
    // The rules every stored bill keeps, whatever entered it: its warehouse(s) named, and a transfer
    // between two different warehouses. Nothing when the header passes.
    static std::optional<Refusal> checkStored(const BillHeader& header);
    // The header rules of checkHeader, then the named warehouse(s) exist and are in use. Both doors of a
    // bill (the entry form and `qvkc bill add`) pass here before anything is stored.
    std::optional<Refusal> checkEntry(const BillHeader& header);
    // A bill with no line at all: the grid's message of its kind.
    static std::optional<Refusal> checkLines(const Bill& bill);
    // The id of a field in qv::Error::field() ("handler", "warehouse", …; empty for None) and back.
    static QString fieldId(Field field);
    static Field fieldOf(const QString& id);
    // The refusal as the one error type, carrying its field.
    static Error error(const Refusal& refusal);

    // Stock-out and transfer: the codes of the lines whose quantity exceeds the issuing warehouse's stock
    // (each line on its own), in line order. Other kinds have none.
    QStringList shortages(const Bill& bill);
    static QString shortageQuestion(const QString& productCode);

    // Checks the header (checkEntry) and the lines (checkLines); a refusal is thrown as qv::Error of kind
    // Invalid with its message and field. Then stores a new bill (header.billCode empty; returns the new
    // code) or rewrites an edited one (returns its code).
    QString save(const Bill& bill);
    static AfterSave afterSave(bool auditAllowed, int saveAndSh);

    // Audits or un-audits a stored bill. From the entry form the bill's lines must be stored first.
    PostResult audit(BillKind kind, const QString& billCode, EntryPoint from);
    PostResult unaudit(BillKind kind, const QString& billCode, EntryPoint from);
    // The list's checks before posting, in their order: no bill, already in the wanted state (`isSh`
    // nullopt passes), the line grid not showing this bill. Nothing when posting may go ahead.
    static std::optional<Notice> listRefusal(bool hasBill, std::optional<bool> isSh, bool auditing,
                                             bool linesShown);
    // The message and box of a posting outcome at an entry point.
    static Notice notice(const StockPosting::Outcome& outcome, EntryPoint from);

private:
    PostResult post(BillKind kind, const QString& billCode, EntryPoint from, bool auditing);

    db::Connection& m_con;
    QString m_operator;
};

} // namespace qv

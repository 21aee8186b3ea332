/*
 * Takes a bill through its checks, storage and posting without a window. Header and line rules
 * return a Refusal, a message plus the field at fault, and save() throws it as an Error carrying
 * the field id. save() then stores the bill as new or edited depending on whether it has a code.
 * audit and unaudit both go through post(), which runs StockPosting and turns its Outcome into a
 * Notice whose box depends on the entry point. The static checks need no connection; checkEntry,
 * shortages, save and posting use the one held.
 */
#include "services/bills/BillEditor.h"

#include "services/basedata/WarehouseStore.h"
#include "services/bills/BillStore.h"
#include "services/session/DataServices.h"

namespace qv {

// Trimmed once here; this login is the operator of every save and posting.
BillEditor::BillEditor(db::Connection& con, QString operatorLogin)
    : m_con(con), m_operator(std::move(operatorLogin).trimmed())
{
}

std::optional<BillEditor::Refusal> BillEditor::checkHeader(const BillHeader& h)
{
    // The order decides which refusal shows first: a stock-out bill without handler and partner
    // reports the handler. A partner passes with either a code or a name.
    if (h.billMan.trimmed().isEmpty())
        return Refusal{kNoHandler, Field::Handler};
    const bool business = BillKindInfo::isBusiness(h.kind);
    if (business && h.cusCode.trimmed().isEmpty() && h.cusName.trimmed().isEmpty())
        return Refusal{kNoPartner, Field::Partner};
    // For non-transfers this puts the warehouse ahead of the stock type; the transfer warehouse
    // checks come last, through checkStored.
    if (h.kind != BillKind::Transfer && h.warehouse.trimmed().isEmpty())
        return Refusal{kNoWarehouse, Field::Warehouse};
    if (business && h.shType.trimmed().isEmpty())
        return Refusal{h.kind == BillKind::StockIn ? kNoStockInType : kNoStockOutType, Field::StockType};
    return checkStored(h);
}

std::optional<BillEditor::Refusal> BillEditor::checkStored(const BillHeader& h)
{
    // The in-warehouse is checked before the out-warehouse. Equality is compared after trimming,
    // so "A" and " A " count as the same, and the refusal points at the out field.
    if (h.kind == BillKind::Transfer) {
        if (h.inWarehouse.trimmed().isEmpty())
            return Refusal{kNoInWarehouse, Field::InWarehouse};
        if (h.outWarehouse.trimmed().isEmpty())
            return Refusal{kNoOutWarehouse, Field::OutWarehouse};
        if (h.inWarehouse.trimmed() == h.outWarehouse.trimmed())
            return Refusal{kSameWarehouse, Field::OutWarehouse};
    } else if (h.warehouse.trimmed().isEmpty()) {
        return Refusal{kNoWarehouse, Field::Warehouse};
    }
    return std::nullopt;
}

std::optional<BillEditor::Refusal> BillEditor::checkEntry(const BillHeader& h)
{
    if (std::optional<Refusal> refusal = checkHeader(h))
        return refusal;
    // Pairs each warehouse name to verify with its field, the issuing one first on a transfer.
    // checkHeader has already made these names non-blank.
    QList<QPair<QString, Field>> named;
    if (h.kind == BillKind::Transfer)
        named = {{h.outWarehouse.trimmed(), Field::OutWarehouse},
                 {h.inWarehouse.trimmed(), Field::InWarehouse}};
    else
        named = {{h.warehouse.trimmed(), Field::Warehouse}};
    WarehouseStore warehouses(m_con);
    for (const auto& [name, field] : named) {
        const std::optional<Warehouse> w = warehouses.find(name);
        if (!w)
            return Refusal{kWarehouseMissing.arg(name), field};
        // An existing but stopped warehouse is refused as well, with its name filled into %1.
        if (!w->inUse)
            return Refusal{kWarehouseStopped.arg(name), field};
    }
    return std::nullopt;
}

std::optional<BillEditor::Refusal> BillEditor::checkLines(const Bill& bill)
{
    // Only an empty line list is refused; the contents of the lines are not checked here.
    if (!bill.lines.isEmpty())
        return std::nullopt;
    return Refusal{bill.header.kind == BillKind::StockCount ? kCountLinesIncomplete : kLinesIncomplete,
                   Field::Lines};
}

namespace {

// One table serves both directions. None has no entry, so fieldId(None) is empty and any unknown
// id maps back to None.
const QList<QPair<BillEditor::Field, QString>>& fieldIds()
{
    using F = BillEditor::Field;
    static const QList<QPair<F, QString>> ids{{F::Handler, QStringLiteral("handler")},
                                              {F::Partner, QStringLiteral("partner")},
                                              {F::Warehouse, QStringLiteral("warehouse")},
                                              {F::InWarehouse, QStringLiteral("in_warehouse")},
                                              {F::OutWarehouse, QStringLiteral("out_warehouse")},
                                              {F::StockType, QStringLiteral("type")},
                                              {F::Lines, QStringLiteral("lines")}};
    return ids;
}

} // namespace

QString BillEditor::fieldId(Field field)
{
    for (const auto& [f, id] : fieldIds())
        if (f == field)
            return id;
    return {};
}

BillEditor::Field BillEditor::fieldOf(const QString& id)
{
    for (const auto& [f, name] : fieldIds())
        if (name == id)
            return f;
    return Field::None;
}

Error BillEditor::error(const Refusal& refusal)
{
    // Always kind Invalid, whatever the field.
    return Error(refusal.message, Error::Kind::Invalid, fieldId(refusal.field));
}

QStringList BillEditor::shortages(const Bill& bill)
{
    QStringList codes;
    const BillKind kind = bill.header.kind;
    // Only stock-out and transfer issue stock. A transfer is checked against its out-warehouse.
    if (kind != BillKind::StockOut && kind != BillKind::Transfer)
        return codes;
    const QString warehouse =
        (kind == BillKind::Transfer ? bill.header.outWarehouse : bill.header.warehouse).trimmed();
    DataServices services(m_con);
    // Lines are checked one by one in order and blank codes are skipped, so a code appears once
    // for each flagged line that carries it.
    for (const BillLine& line : bill.lines) {
        const QString code = line.spCode.trimmed();
        if (!code.isEmpty() && services.checkStock(code, warehouse, line.qty))
            codes << code;
    }
    return codes;
}

QString BillEditor::shortageQuestion(const QString& productCode)
{
    return QStringLiteral("商品【") + productCode +
           QStringLiteral("】的当前出库数量大于该商品的库存数量，是否继续保存该单据？");
}

QString BillEditor::save(const Bill& bill)
{
    // Every check runs before BillStore is touched, so a refused bill writes nothing.
    if (const std::optional<Refusal> refusal = checkEntry(bill.header))
        throw error(*refusal);
    if (const std::optional<Refusal> refusal = checkLines(bill))
        throw error(*refusal);
    BillStore store(m_con);
    const QString code = bill.header.billCode.trimmed();
    // A code of spaces only counts as new. An edited bill returns its trimmed code.
    if (code.isEmpty())
        return store.saveNew(bill, m_operator);
    store.saveEdit(bill, m_operator);
    return code;
}

BillEditor::AfterSave BillEditor::afterSave(bool auditAllowed, int saveAndSh)
{
    if (!auditAllowed)
        return AfterSave::Done;
    // Only a value of exactly 1 audits at once; any other value asks first.
    return saveAndSh == 1 ? AfterSave::AuditAtOnce : AfterSave::AskAudit;
}

BillEditor::PostResult BillEditor::audit(BillKind kind, const QString& billCode, EntryPoint from)
{
    return post(kind, billCode, from, true);
}

BillEditor::PostResult BillEditor::unaudit(BillKind kind, const QString& billCode, EntryPoint from)
{
    return post(kind, billCode, from, false);
}

BillEditor::PostResult BillEditor::post(BillKind kind, const QString& billCode, EntryPoint from,
                                        bool auditing)
{
    const QString code = billCode.trimmed();
    // Only an audit started from the entry form checks for stored lines. It then returns a warning
    // without posting; other paths leave it to StockPosting.
    if (from == EntryPoint::EntryForm && auditing && !BillStore(m_con).hasLines(kind, code))
        return {false, Notice{Notice::Box::Warning, kLinesNotSaved}};
    StockPosting posting(m_con);
    const StockPosting::Outcome outcome =
        auditing ? posting.audit(kind, code, m_operator) : posting.unaudit(kind, code, m_operator);
    return {outcome.ok(), notice(outcome, from)};
}

std::optional<Notice> BillEditor::listRefusal(bool hasBill, std::optional<bool> isSh, bool auditing,
                                              bool linesShown)
{
    // Checked in order: no bill, then the state already reached, then the grid. When isSh is
    // nullopt both state checks are skipped.
    if (!hasBill)
        return Notice{Notice::Box::Information, StockPosting::kNoBill};
    if (isSh && auditing && *isSh)
        return Notice{Notice::Box::Warning, StockPosting::kAlreadyAudited};
    if (isSh && !auditing && !*isSh)
        return Notice{Notice::Box::Warning, StockPosting::kAlreadyUnaudited};
    if (!linesShown)
        return Notice{Notice::Box::Information, kClickRow};
    return std::nullopt;
}

Notice BillEditor::notice(const StockPosting::Outcome& outcome, EntryPoint from)
{
    using S = StockPosting::Status;
    // Starts at Error, the box for the mismatch and failure statuses. The text is always the
    // outcome's own message.
    Notice::Box box = Notice::Box::Error;
    switch (outcome.status) {
    case S::Done:
    case S::NoBill:
    case S::NoLines:
        box = Notice::Box::Information;
        break;
    case S::AlreadyInState:
        box = Notice::Box::Warning;
        break;
    case S::PrepareFailed:
        // The entry form shows a failed preparation as a warning, the list as an error.
        box = from == EntryPoint::EntryForm ? Notice::Box::Warning : Notice::Box::Error;
        break;
    case S::InsertMismatch:
    case S::UpdateMismatch:
    case S::Failed:
        box = Notice::Box::Error;
        break;
    }
    return Notice{box, outcome.message};
}

} // namespace qv

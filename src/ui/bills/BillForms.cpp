/*
 * Builds the entry dialog for a bill kind and runs one opening of it (add, edit, copy or view)
 * through a single helper. The helper creates the kind's dialog, calls the chosen opening inside
 * `guarded` with an error box, and then reads `changedData()` from the dialog. It returns false
 * when `guarded` reports a failure, for example a bill that cannot be read. The dialog is owned by
 * a `unique_ptr` and destroyed when the opening returns.
 */
#include "ui/bills/BillForms.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "ui/bills/StockCountBillDialog.h"
#include "ui/bills/StockInBillDialog.h"
#include "ui/bills/StockOutBillDialog.h"
#include "ui/bills/TransferBillDialog.h"
#include "ui/dialogs/ErrorReport.h"

#include <memory>

namespace qv {

namespace {

// Maps each of the four kinds to its dialog class; the parent goes to the dialog unchanged.
std::unique_ptr<BillEntryDialog> create(BillKind kind, Session& session, Messenger& messenger,
                                        QWidget* parent)
{
    switch (kind) {
    case BillKind::StockIn:
        return std::make_unique<StockInBillDialog>(session, messenger, parent);
    case BillKind::StockOut:
        return std::make_unique<StockOutBillDialog>(session, messenger, parent);
    case BillKind::Transfer:
        return std::make_unique<TransferBillDialog>(session, messenger, parent);
    case BillKind::StockCount:
        return std::make_unique<StockCountBillDialog>(session, messenger, parent);
    }
    return nullptr;
}

// Runs one opening of an entry form; a bill that cannot be read is reported instead of shown.
bool run(BillKind kind, Session& session, Messenger& messenger, QWidget* parent,
         const std::function<void(BillEntryDialog&)>& open)
{
    const std::unique_ptr<BillEntryDialog> form = create(kind, session, messenger, parent);
    // The whole opening, including the modal run, happens inside this call, so a failure while
    // loading skips `changedData()` and yields false.
    if (!guarded(messenger, sameBox(Notice::Box::Error), [&] { open(*form); }))
        return false;
    // True only when a bill was saved or audited while the form was open.
    return form->changedData();
}

} // namespace

bool BillForms::add(BillKind kind, Session& session, Messenger& messenger, QWidget* parent)
{
    return run(kind, session, messenger, parent, [](BillEntryDialog& f) { f.AddRecord(); });
}

bool BillForms::edit(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent)
{
    return run(kind, session, messenger, parent, [&](BillEntryDialog& f) { f.EditRecord(billCode); });
}

bool BillForms::copy(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent)
{
    // Any kind that is not a business kind returns false without creating a dialog, so only
    // business kinds reach the cast to `PricedBillDialog` below.
    if (!BillKindInfo::isBusiness(kind))
        return false;
    return run(kind, session, messenger, parent,
               [&](BillEntryDialog& f) { static_cast<PricedBillDialog&>(f).CopyRecord(billCode); });
}

void BillForms::view(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent)
{
    // Viewing returns nothing, so the changed flag from `run` is discarded.
    run(kind, session, messenger, parent, [&](BillEntryDialog& f) { f.ViewRecord(billCode); });
}

} // namespace qv

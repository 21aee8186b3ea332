/*
 * Opens the entry form of a bill kind for adding, editing, copying or viewing one bill. Each entry
 * point builds the form class matching the kind and runs one call on it through run. An Error from
 * that call is shown through the messenger instead of the form. Every entry point except view
 * returns whether the form changed data.
 */
#include "ui/BillForms.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "ui/TfrmCKDBBill.h"
#include "ui/TfrmCKJHBill.h"
#include "ui/TfrmKCPDBill.h"
#include "ui/TfrmSXCHBill.h"

#include <memory>

namespace qv {

namespace {

// Maps each of the four bill kinds to its own form class, all built with the same session,
// messenger and parent.
std::unique_ptr<TfrmBaseBillForm> create(BillKind kind, Session& session, Messenger& messenger,
                                         QWidget* parent)
{
    switch (kind) {
    case BillKind::StockIn:
        return std::make_unique<TfrmCKJHBill>(session, messenger, parent);
    case BillKind::StockOut:
        return std::make_unique<TfrmSXCHBill>(session, messenger, parent);
    case BillKind::Transfer:
        return std::make_unique<TfrmCKDBBill>(session, messenger, parent);
    case BillKind::StockCount:
        return std::make_unique<TfrmKCPDBill>(session, messenger, parent);
    }
    return nullptr;
}

// Runs one opening of an entry form; a bill that cannot be read is reported instead of shown.
bool run(BillKind kind, Session& session, Messenger& messenger, QWidget* parent,
         const std::function<void(TfrmBaseBillForm&)>& open)
{
    // The form is owned here and destroyed when run returns, so changedData is read before that.
    const std::unique_ptr<TfrmBaseBillForm> form = create(kind, session, messenger, parent);
    try {
        open(*form);
    } catch (const Error& e) {
        messenger.error(e.message());
        // A failed open returns false, the same as a form that changed nothing.
        return false;
    }
    return form->changedData();
}

} // namespace

bool BillForms::add(BillKind kind, Session& session, Messenger& messenger, QWidget* parent)
{
    return run(kind, session, messenger, parent, [](TfrmBaseBillForm& f) { f.AddRecord(); });
}

bool BillForms::edit(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent)
{
    return run(kind, session, messenger, parent, [&](TfrmBaseBillForm& f) { f.EditRecord(billCode); });
}

bool BillForms::copy(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent)
{
    // Only business kinds can be copied; for them the form is cast to TfrmPricedBillForm to reach
    // CopyRecord, and any other kind returns false without opening a form.
    if (!BillKindInfo::isBusiness(kind))
        return false;
    return run(kind, session, messenger, parent,
               [&](TfrmBaseBillForm& f) { static_cast<TfrmPricedBillForm&>(f).CopyRecord(billCode); });
}

void BillForms::view(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent)
{
    // The result of run is dropped, so viewing reports nothing back to its caller.
    run(kind, session, messenger, parent, [&](TfrmBaseBillForm& f) { f.ViewRecord(billCode); });
}

} // namespace qv

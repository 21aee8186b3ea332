#pragma once

#include "services/bills/BillKind.h"

#include <QString>

class QWidget;

namespace qv {

class Messenger;
class Session;

// Opens the entry form of a bill kind modally and returns when it closes; the bill lists and the detail
// reports call these. Each returns true when a bill was saved or audited while the form was open, so the
// caller knows to refresh.
class BillForms
{
public:
    static bool add(BillKind kind, Session& session, Messenger& messenger, QWidget* parent);
    static bool edit(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent);
    // Stock-in and stock-out only: a new bill with the lines and header (but not the codes) of another.
    static bool copy(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent);
    static void view(BillKind kind, const QString& billCode, Session& session, Messenger& messenger,
                     QWidget* parent);
};

} // namespace qv

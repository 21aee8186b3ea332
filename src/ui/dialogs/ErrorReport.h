#pragma once

#include "core/Notice.h"

#include <QString>
#include <functional>

namespace qv {

class Error;
class Messenger;

// One message box for an error: its kind, the text put before the error's message, and its title (empty:
// the kind's usual title).
struct ErrorBox
{
    ErrorBox(Notice::Box box = Notice::Box::Error, const QString& prefix = {}, const QString& title = {})
        : box(box), prefix(prefix), title(title)
    {
    }

    // A box that shows `text` alone, without the error's own message.
    static ErrorBox only(Notice::Box box, const QString& text)
    {
        ErrorBox b(box, text);
        b.withMessage = false;
        return b;
    }

    Notice::Box box;
    QString prefix;
    QString title;
    bool withMessage = true;
};

// How an action tells its errors: the box of a refusal (kind Invalid) and the box of every other failure.
// The plain prefix form below is {warning with the prefix, error with the prefix}.
struct ErrorBoxes
{
    ErrorBoxes(const ErrorBox& refusal, const ErrorBox& failure) : refusal(refusal), failure(failure) {}

    ErrorBox refusal;
    ErrorBox failure;
};

// Every error of an action in the same box, whatever its kind.
ErrorBoxes sameBox(Notice::Box box, const QString& prefix = {}, const QString& title = {});

// The one way from an error to a message box. The kind of the error decides the box: a refusal (kind
// Invalid) is a warning, everything else (the database, a lost connection, a file) an error box. The
// caller gives the prefix of its action ("保存失败：", "删除失败：", …), which may be empty.
//
//     guarded(messenger(), QStringLiteral("删除失败："), [&] { store.remove(code); });
//
// Every Qt event handler that can reach the database runs its work through guarded(), so that no
// exception ever leaves the handler; the application's event dispatch catches anything that still does.
void reportError(Messenger& messenger, const QString& prefix, const Error& error);
void reportError(Messenger& messenger, const ErrorBoxes& boxes, const Error& error);

// Shows a service's notice in the box it names.
void showNotice(Messenger& messenger, const Notice& notice);

// Runs `work`; a qv::Error or any other exception is reported with `prefix` and swallowed. True when
// `work` ran to its end.
bool guarded(Messenger& messenger, const QString& prefix, const std::function<void()>& work);
// The same with the boxes of the action; an exception that is no qv::Error is shown as a failure.
bool guarded(Messenger& messenger, const ErrorBoxes& boxes, const std::function<void()>& work);

} // namespace qv

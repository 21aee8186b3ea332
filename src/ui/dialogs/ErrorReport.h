#pragma once

#include <QString>
#include <functional>

namespace qv {

class Error;
class Messenger;
struct Notice;

// The one way from an error to a message box. The kind of the error decides the box: a refusal (kind
// Invalid) is a warning, everything else (the database, a lost connection, a file) an error box. The
// caller gives the prefix of its action ("保存失败：", "删除失败：", …), which may be empty.
//
//     guarded(messenger(), QStringLiteral("删除失败："), [&] { store.remove(code); });
//
// Every Qt event handler that can reach the database runs its work through guarded(), so that no
// exception ever leaves the handler; the application's event dispatch catches anything that still does.
void reportError(Messenger& messenger, const QString& prefix, const Error& error);

// Shows a service's notice in the box it names.
void showNotice(Messenger& messenger, const Notice& notice);

// Runs `work`; a qv::Error or any other exception is reported with `prefix` and swallowed. True when
// `work` ran to its end.
bool guarded(Messenger& messenger, const QString& prefix, const std::function<void()>& work);

} // namespace qv

#include "ui/dialogs/ErrorReport.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "core/Notice.h"

#include <exception>

namespace qv {

void showNotice(Messenger& messenger, const Notice& notice)
{
    switch (notice.box) {
    case Notice::Box::Information:
        messenger.information(notice.text);
        break;
    case Notice::Box::Warning:
        messenger.warning(notice.text);
        break;
    case Notice::Box::Error:
        messenger.error(notice.text);
        break;
    }
}

void reportError(Messenger& messenger, const QString& prefix, const Error& error)
{
    const QString text = prefix + error.message();
    if (error.kind() == Error::Kind::Invalid)
        messenger.warning(text);
    else
        messenger.error(text);
}

bool guarded(Messenger& messenger, const QString& prefix, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const Error& e) {
        reportError(messenger, prefix, e);
    } catch (const std::exception& e) {
        messenger.error(prefix + QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace qv

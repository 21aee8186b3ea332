#include "ui/login/AccountSetOpener.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/dialogs/WaitWindow.h"

namespace qv {

bool AccountSetOpener::open(Messenger& messenger, const std::function<void()>& connect,
                            const std::function<void()>& loadSettings)
{
    // the wait window has gone with its guard before the box shows
    return guarded(messenger, sameBox(Notice::Box::Error), [&] {
        {
            WaitGuard wait;
            connect();
        }
        WaitGuard wait(kLoadingSettings);
        loadSettings();
    });
}

} // namespace qv

#include "ui/login/AccountSetOpener.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "ui/dialogs/WaitWindow.h"

namespace qv {

bool AccountSetOpener::open(Messenger& messenger, const std::function<void()>& connect,
                            const std::function<void()>& loadSettings)
{
    try {
        {
            WaitGuard wait;
            connect();
        }
        WaitGuard wait(kLoadingSettings);
        loadSettings();
        return true;
    } catch (const Error& e) {
        // the wait window has gone with its guard before the box shows
        messenger.error(e.message());
    }
    return false;
}

} // namespace qv

#include "data/TestSeams.h"

namespace qv::db::seams {

namespace {
StatementHook& hook()
{
    static StatementHook h;
    return h;
}
} // namespace

bool available()
{
#ifdef QV_TEST_SEAMS
    return true;
#else
    return false;
#endif
}

void setStatementHook(StatementHook h)
{
    hook() = std::move(h);
}

void beforeStatement([[maybe_unused]] const QString& sql)
{
#ifdef QV_TEST_SEAMS
    if (hook()) {
        // A copy: the hook may remove itself.
        const StatementHook h = hook();
        h(sql);
    }
#endif
}

} // namespace qv::db::seams

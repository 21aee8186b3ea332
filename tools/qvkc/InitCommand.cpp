#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"

#include "services/accountsets/LocalAccountSets.h"
#include "services/session/Settings.h"

namespace qv::kc {

namespace {

// What the first start of the program does to an empty folder: SysSet.ini, the data folder with its
// template and registry, and one account set to log into. Repeating it changes nothing.
int init(CommandContext& context)
{
    context.arguments().positionals(0, 0);
    const QString home = context.home();
    const Settings settings = Settings::load(home);
    context.print(LocalAccountSets(home, settings.defaultDBPassword).ensureDefaultAccountSet());
    return 0;
}

} // namespace

void addInitCommand(CommandRegistry& registry)
{
    registry.add({QStringLiteral("init"), QString(), QStringLiteral("init"),
                  QStringLiteral("安装程序文件夹（如首次启动），输出可用账套的名称"), init});
}

} // namespace qv::kc

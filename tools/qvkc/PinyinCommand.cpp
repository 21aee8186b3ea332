#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"

#include "core/ImCode.h"

namespace qv::kc {

namespace {

// The words are joined with blanks, as the shell split them; blanks add nothing to the code.
int pinyin(CommandContext& context)
{
    const QStringList words = context.arguments().positionals(1, -1);
    context.print(imCode(words.join(' ')));
    return 0;
}

} // namespace

void addPinyinCommand(CommandRegistry& registry)
{
    registry.add({QStringLiteral("pinyin"), QString(), QStringLiteral("pinyin TEXT..."),
                  QStringLiteral("输出文字的拼音简码（如 商品资料 → SPZL）"), pinyin});
}

} // namespace qv::kc

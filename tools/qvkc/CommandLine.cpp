/*
 * Builds the command table and context for one program run and dispatches the words, and
 * separately tells whether a command line will draw pages.
 */
#include "CommandLine.h"

#include "CommandContext.h"
#include "CommandRegistry.h"
#include "Commands.h"

#include "core/Error.h"
#include "core/ProgramFolder.h"

namespace qv::kc {

int runCommandLine(QStringList words)
{
    // "--home DIR" may stand anywhere; it is taken out before the words are dispatched.
    QString home;
    QString homeProblem;
    // A resolve failure is kept rather than thrown, so commands that never ask for the folder
    // still run.
    try {
        home = ProgramFolder::resolve(words);
    } catch (const Error& e) {
        homeProblem = e.message();
    }

    CommandRegistry registry;
    addAllCommands(registry);
    CommandContext context(home, homeProblem, registry);
    return registry.run(words, context);
}

bool commandLineDraws(const QStringList& words)
{
    // Every word is checked, including option values and words after "--", so a search value of
    // "print" also counts.
    for (const QString& word : words)
        if (word == QStringLiteral("--pdf") || word.startsWith(QStringLiteral("--pdf=")) ||
            word == QStringLiteral("print") || word == QStringLiteral("label"))
            return true;
    return false;
}

} // namespace qv::kc

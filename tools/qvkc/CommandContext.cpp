/*
 * Holds the program folder and the reason it could not be resolved, the registry and the current
 * command's arguments, and sends output to stdout through writeOut.
 */
#include "CommandContext.h"

#include "Console.h"

#include "core/Error.h"

namespace qv::kc {

CommandContext::CommandContext(const QString& home, const QString& homeProblem,
                               const CommandRegistry& registry)
    : m_home(home), m_homeProblem(homeProblem), m_registry(registry)
{
}

QString CommandContext::home() const
{
    // The stored problem takes precedence. An empty folder with no problem recorded gets a generic
    // message.
    if (!m_homeProblem.isEmpty() || m_home.isEmpty())
        throw Error(m_homeProblem.isEmpty() ? QStringLiteral("没有程序文件夹。") : m_homeProblem,
                    Error::Kind::Io);
    return m_home;
}

void CommandContext::print(const QString& line) const
{
    writeOut(line + '\n');
}

void CommandContext::write(const QString& text) const
{
    writeOut(text);
}

} // namespace qv::kc

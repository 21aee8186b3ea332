#pragma once

#include "CommandArguments.h"

#include <QString>

namespace qv::kc {

class CommandRegistry;

// What a command handler works with: the program folder, its own arguments and standard output.
class CommandContext
{
public:
    // `homeProblem` is the reason the program folder could not be resolved; it is reported only when a
    // command asks for the folder, so that commands without files work regardless.
    CommandContext(const QString& home, const QString& homeProblem, const CommandRegistry& registry);

    // The program folder, ending with '/'. Throws qv::Error (Io) when it could not be made.
    QString home() const;
    CommandArguments& arguments() { return m_arguments; }
    void setArguments(const CommandArguments& arguments) { m_arguments = arguments; }
    const CommandRegistry& registry() const { return m_registry; }

    // Writes `line` and a newline to stdout.
    void print(const QString& line) const;
    // Writes `text` to stdout as it is.
    void write(const QString& text) const;

private:
    QString m_home;
    QString m_homeProblem;
    const CommandRegistry& m_registry;
    CommandArguments m_arguments;
};

} // namespace qv::kc

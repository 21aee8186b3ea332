#pragma once

#include "Command.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::kc {

class CommandContext;

// The command table and its dispatcher. The first word names the group; a group with verbs takes the
// second word as the verb. Everything after that belongs to the command.
class CommandRegistry
{
public:
    // Adds a command; throws std::logic_error for a duplicate entry, or for a group that would hold both
    // a verbless command and verbs.
    void add(Command command);

    const Command* find(const QString& group, const QString& verb) const;
    bool hasGroup(const QString& group) const;
    QStringList groups() const; // in the order they were first added

    // The usage listing of every command, or of one group's commands.
    QString usage(const QString& group = QString()) const;

    // Runs the command that `words` name (the program's arguments without "--home DIR") and returns the
    // exit status: the handler's own, 1 after a reported error, 2 after a usage error. No words, or
    // "--help" among a command's words, print the usage and give 0.
    int run(const QStringList& words, CommandContext& context) const;

private:
    const Command& resolve(const QStringList& words, QStringList& rest) const;

    QList<Command> m_commands;
};

} // namespace qv::kc

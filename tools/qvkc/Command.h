#pragma once

#include <QString>
#include <functional>

namespace qv::kc {

class CommandContext;

// Runs one command; returns the exit status (0 on success). Failures are thrown: qv::Error ends the
// program with status 1, UsageError with status 2.
using CommandHandler = std::function<int(CommandContext&)>;

// One entry of the command table: "qvkc GROUP [VERB] ...". A group either is a single command (empty
// verb, e.g. "pinyin") or holds verbs ("accountset create", "accountset list"), never both.
struct Command
{
    QString group;
    QString verb;
    QString usage;   // the synopsis after "qvkc ", e.g. "accountset create NAME [--note TEXT]"
    QString summary; // one line for the usage listing
    CommandHandler handler;
};

} // namespace qv::kc

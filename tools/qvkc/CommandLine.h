#pragma once

#include <QStringList>

namespace qv::kc {

// Runs one qvkc command line (the program's arguments, without its own name) and returns the exit
// status. "--home DIR" may stand anywhere among the words. Output goes through the console (Console.h).
int runCommandLine(QStringList words);

// True when the command line prints and so needs a QGuiApplication (fonts lay the pages out).
bool commandLineDraws(const QStringList& words);

} // namespace qv::kc

#pragma once

#include <QString>

namespace qv::kc {

// The program's two output streams, always UTF-8.
void writeOut(const QString& text);
void writeErr(const QString& text);
// `text` with its line breaks turned into single spaces, for one-line error reports.
QString oneLine(const QString& text);

} // namespace qv::kc

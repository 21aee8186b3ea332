#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qvtest {

// RFC 4180 reader: quoted fields may hold commas, doubled quotes and line breaks; records end with CRLF.
// Returns no records when the text is not well formed.
QList<QStringList> parseCsv(const QString& text);

} // namespace qvtest

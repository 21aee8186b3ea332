#pragma once

#include "services/printing/ReportDocument.h"

#include <QByteArray>
#include <QString>

namespace qv::print {

// Reads and writes report documents in the ".fr3" XML dialect: the root TfrxReport, elements named by
// their class, every property an attribute. Reading keeps every element and attribute in its order;
// writing puts them back the same way, so that a document read and written changes nothing.
class ReportFile
{
public:
    // Largest document read (templates are a few dozen KiB; pictures inside can make them larger).
    static constexpr qsizetype kMaxBytes = 32 * 1024 * 1024;
    static constexpr int kMaxDepth = 64;
    static constexpr int kMaxNodes = 200000;

    // Throws qv::Error (kind Parse) with the reason: empty data, not XML, not a report (another root
    // element), no report page, too deep or too large.
    // A document that declares UTF-8 (or nothing) but is not UTF-8 is read as GB18030, else as
    // Windows-1252; `encodingNote` then says which was used (and stays untouched otherwise).
    static ReportDocument read(const QByteArray& data);
    static ReportDocument read(const QByteArray& data, QString* encodingNote);
    static ReportDocument readFile(const QString& path, QString* encodingNote = nullptr); // adds Io errors
    static QByteArray write(const ReportDocument& document);
    static void writeFile(const ReportDocument& document, const QString& path);
};

} // namespace qv::print

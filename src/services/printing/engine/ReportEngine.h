#pragma once

#include "services/printing/ReportDocument.h"
#include "services/printing/ReportInput.h"
#include "services/printing/engine/PreparedReport.h"

namespace qv::print {

// The banded report engine: lays a document out over its data into pages.
//
// Bands: the report title opens the first page, then the page header and the column header (on every
// page); a data band (TfrxMasterData, TfrxDetailData under a master) repeats once per row of its dataset
// ("主表" or "从表"; without one, RowCount times), with its header before and footer after; a header with
// ReprintOnNewPage comes again on every page the data continues on; group headers and footers open and
// close where the value of their Condition changes; the page footer closes every page at its foot; the
// report summary ends the report; a band's Child follows it. A band whose objects stretch (StretchMode, or
// the band's Stretched) grows to the tallest text; StartNewPage breaks before a band.
//
// Layout runs twice, so that [TotalPages#] is known on every page. Numbers stay exact decimals until
// the memo turns them into text with its display format. A script in the document is never executed;
// unknown objects and attributes are skipped. Errors in an expression throw qv::Error naming the object.
class ReportEngine
{
public:
    static PreparedReport prepare(const ReportDocument& document, const ReportInput& input);
    // The font family a template's font name is drawn with: the name when it is installed, otherwise the
    // CJK sans family (so that Chinese text never prints as boxes).
    static QString resolveFamily(const QString& name);
    // The families a resolved family is drawn with: Latin letters and digits from a Latin face of the same
    // style (the CJK faces' Latin glyphs, shaped as Latin runs, come out of PDFs without their text),
    // everything else from the CJK face.
    static QStringList fontFamilies(const QString& family);
};

} // namespace qv::print

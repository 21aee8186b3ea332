#pragma once

#include "data/Connection.h"
#include "services/printing/PrintKind.h"
#include "services/printing/ReportDocument.h"

#include <QList>
#include <QString>

namespace qv::print {

// The templates every account set starts with: the four bills as Chinese business forms (company
// header, bill details, line grid repeated across pages, totals with the amount in capitals, signature
// lines), a list for every report that prints, and barcode labels in three sizes.
class ReadyTemplates
{
public:
    struct Ready
    {
        PrintKind kind;
        QString name;
        ReportDocument document;
    };
    static QList<Ready> all();

    // Adds each ready template that the account set lacks (by name); a template of that name, whatever it
    // holds, stays as it is. One transaction. Returns the names added.
    static QStringList ensure(db::Connection& con);

    // The bill form of a kind (btSXCH, btCKJH, btCKDB, btKCPD).
    static ReportDocument billForm(PrintKind kind);
    // A label of `widthMm` × `heightMm`, one per page.
    static ReportDocument label(double widthMm, double heightMm);
};

} // namespace qv::print

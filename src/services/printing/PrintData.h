#pragma once

#include "services/bills/BillKind.h"
#include "services/printing/PrintKind.h"
#include "services/printing/ReportInput.h"

#include <QDate>

namespace qv {
class Session;
}

namespace qv::print {

// Builds what a template run sees: the datasets of a print kind, the variables set before every run
// and the registered functions; and marks a bill printed after it was printed.
class PrintData
{
public:
    // Master = the bill's header row (as the bill list reads it), detail = its lines by SH. A bill that
    // does not exist throws qv::Error (NotFound).
    static ReportInput forBill(Session& session, BillKind kind, const QString& billCode);
    // The same rows as master and detail (reports, labels).
    static ReportInput forRows(Session& session, const db::Rows& rows);
    // Master and detail given by the caller (the bill entry forms).
    static ReportInput forDatasets(Session& session, const db::Rows& master, const db::Rows& detail);

    // Clears the variables and sets those of every run: " 用户变量" (SumRow, RecordCount, dBeginDate,
    // dEndDate) and " 公司信息" (the company details as text); registers SmallToBig and GetDepotName.
    static void setVariables(Session& session, ReportInput& input, const QDate& begin = {},
                             const QDate& end = {});

    // After a printed run of a bill kind: ISPRINT of that bill becomes true. Other kinds change nothing.
    static void markPrinted(Session& session, PrintKind kind, const QString& billCode);

    // The label fields of the print table, in order (SpCode … SpPrintQty).
    static const QStringList& labelFields();
    // A row of the label list from a product row (ZLSPINFO columns) with one label; nothing when the
    // product's trimmed barcode is empty.
    static std::optional<db::Row> labelRow(const db::Row& product);
    // A label row with another count.
    static db::Row withCount(const db::Row& label, qint64 count);
    // The rows of the label print table: each chosen row `SpPrintQty` times, in order (0 or empty: none).
    static db::Rows labelRows(const db::Rows& chosen);
    // The labels of the products with these codes, `copies` of each, in the order given: the label dialog's
    // list without the dialog. Throws qv::Error: NotFound naming an unknown code, Invalid naming a product
    // without a barcode.
    static db::Rows labelsFor(Session& session, const QStringList& codes, int copies);
};

} // namespace qv::print

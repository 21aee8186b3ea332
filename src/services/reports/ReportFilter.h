#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

// Which bills a report counts by their audit state.
enum class AuditState { Audited, Unaudited, All };

// The filters a report may offer. Each report names the ones it takes and the column each compares.
enum class ReportField {
    Partner,      // trading partner's name
    Employee,     // handler's name
    MoneyType,    // settlement method
    BillType,     // stock-in or stock-out type
    Code,         // product code
    Name,         // product name
    Spec,         // specification
    Brand,        //
    Color,        //
    Barcode,      //
    Warehouse,    //
    InWarehouse,  // receiving warehouse of a transfer
    OutWarehouse, // sending warehouse of a transfer
    Class,        // product class id (only that class, not the classes below it)
    Audit         // "已审核" or "未审核": the bill's audit state as a filter pair
};

// What a report window or the command line asks of a report: the date range, the audit state, the
// filter values and, for the statistics, the grouping. Values are compared exactly, as parameters.
struct ReportFilter
{
    QDate from;
    QDate to;
    AuditState state = AuditState::Audited;
    QMap<ReportField, QString> values; // blank values are ignored
    QString grouping;                  // statistics: "partner", "employee" or "product"

    // Stock view only.
    QList<qint64> classIds; // a class and every class below it; empty: all classes
    QString searchColumn;   // one of the stock view's search columns; empty: no search
    QString searchText;
    bool exactSearch = false;
    bool hideZero = false;  // leave out rows whose quantity is 0 or empty
    bool onlyInUse = false; // leave out rows of disabled products

    void set(ReportField field, const QString& value) { values.insert(field, value); }
    // The value of `field` when it is not blank, trimmed when `trimmed`.
    std::optional<QString> value(ReportField field, bool trimmed) const;

    // The current month, and the current year, as the report windows start.
    static std::pair<QDate, QDate> monthOf(const QDate& day);
    static std::pair<QDate, QDate> yearOf(const QDate& day);

    // The quick ranges of the month and year reports: the items in their order, and the range of an item
    // for `today`; "上月" and "下月" step from the month of `shownTo`, the end of the range shown.
    static QStringList monthChoices();
    static std::optional<std::pair<QDate, QDate>> monthChoice(const QString& item, const QDate& today,
                                                              const QDate& shownTo);
    static QStringList yearChoices();
    static std::optional<std::pair<QDate, QDate>> yearChoice(const QString& item, const QDate& today);
};

} // namespace qv

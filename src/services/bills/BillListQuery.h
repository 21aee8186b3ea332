#pragma once

#include "data/Connection.h"
#include "services/bills/BillKind.h"
#include "services/query/ListFilter.h"
#include "services/query/PagedQuery.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qv {

// Audit-state filter of a bill search. Over and NotOver are kept for completeness; no search uses them
// (the settled filter of stock-in and stock-out lists is a separate switch).
enum class BillState { Comfir, Cancel, All, Over, NotOver };

// Settled filter of stock-in and stock-out lists; other kinds ignore it.
enum class SettledFilter { None, Settled, Unsettled };

// The current search of a bill list.
struct BillSearch
{
    QDate beginDate;
    QDate endDate;
    QString fieldName;  // header column to filter on; empty for none
    QString fieldValue; // compared after trimming; blank means no field filter
    bool like = false;  // true: the column contains the value; false: it equals it
    BillState state = BillState::All;
    SettledFilter settled = SettledFilter::None;

    // The whole of the month that holds `day`, every state, no field filter.
    static BillSearch monthOf(const QDate& day);
};

// One searchable header column and its default caption.
struct BillSearchField
{
    QString column;
    QString caption;
};

// The selects behind the bill lists: the headers of a kind within a search (ordered by code, newest
// first, stock-in and stock-out headers carrying NOGET = YSMONEY − GETEDMONEY when YSMONEY is not null),
// one page at a time, and the lines of one bill. Column names come from the kind's own table; every
// searched value is a parameter.
class BillListQuery
{
public:
    using Statement = ListStatement;

    BillListQuery(db::Connection& con, BillKind kind) : m_con(con), m_kind(kind) {}

    BillKind kind() const { return m_kind; }

    // The columns a list may search, in the order its field box shows them.
    static QList<BillSearchField> searchFields(BillKind kind);

    // The header select with the search's filter and the order of the list. A field outside
    // searchFields() is refused with qv::Error (Invalid); dates that are not valid too.
    Statement headers(const BillSearch& search) const;
    // The header select of one bill (same columns as headers()).
    Statement header(const QString& billCode) const;
    // The headers of a kind dated within [begin, end], every state (the bill selection dialog).
    Statement headersBetween(const QDate& begin, const QDate& end) const;
    // Those headers newest code first, read in a transaction of their own.
    db::Rows billsBetween(const QDate& begin, const QDate& end);

    // One page of headers (pageIndex counted from 0).
    PagedQuery::Page page(const BillSearch& search, int pageIndex, int pageSize);
    // The stored header row of one bill, or nothing.
    std::optional<db::Row> headerRow(const QString& billCode);
    // The lines of one bill in line order; a blank code has none.
    db::Rows lines(const QString& billCode);

private:
    QString selectPart() const;

    db::Connection& m_con;
    BillKind m_kind;
};

} // namespace qv

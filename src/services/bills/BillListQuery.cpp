/*
 * Builds and runs the SQL that lists bill headers and lines for one bill kind. headersBetween is
 * the base: it picks the kind's header table, adds a NOGET column for business bills, and
 * restricts the dates and, in the shared business table, the bill type. headers adds the field,
 * audit and settlement filters, and page, billsBetween and headerRow run the resulting statements.
 * Lines are read from the kind's line table by bill code.
 */
#include "services/bills/BillListQuery.h"

#include "core/Error.h"
#include "data/Transaction.h"
#include "services/query/LikePattern.h"
#include "services/query/SchemaNames.h"

namespace qv {

// Spans the whole month of the given day; a day in a 30-day month gives the 1st to the 30th.
BillSearch BillSearch::monthOf(const QDate& day)
{
    BillSearch s;
    s.beginDate = QDate(day.year(), day.month(), 1);
    s.endDate = QDate(day.year(), day.month(), day.daysInMonth());
    return s;
}

// These are the only columns headers() lets a search filter on; the caption of SHTYPE follows the
// kind.
QList<BillSearchField> BillListQuery::searchFields(BillKind kind)
{
    switch (kind) {
    case BillKind::StockIn:
    case BillKind::StockOut:
        return {{QStringLiteral("CKNAME"), QStringLiteral("仓库名称")},
                {QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                {QStringLiteral("BILLMan"), QStringLiteral("经手人")},
                {QStringLiteral("CusName"), QStringLiteral("单位名称")},
                {QStringLiteral("CusCode"), QStringLiteral("单位编码")},
                {QStringLiteral("CusMan"), QStringLiteral("联系人")},
                {QStringLiteral("CusPhone"), QStringLiteral("联系电话")},
                {QStringLiteral("CusAddr"), QStringLiteral("联系地址")},
                {QStringLiteral("DBillCode"), QStringLiteral("订单号码")},
                {QStringLiteral("MyBillCode"), QStringLiteral("自定义单号")},
                {QStringLiteral("SHTYPE"),
                 kind == BillKind::StockIn ? QStringLiteral("入库类型") : QStringLiteral("出库类型")},
                {QStringLiteral("BillNote"), QStringLiteral("摘要说明")},
                {QStringLiteral("MoneyType"), QStringLiteral("结算方式")}};
    case BillKind::Transfer:
        return {{QStringLiteral("INCK"), QStringLiteral("调入仓库")},
                {QStringLiteral("OUTCK"), QStringLiteral("调出仓库")},
                {QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                {QStringLiteral("BILLMan"), QStringLiteral("经手人")},
                {QStringLiteral("MyBillCode"), QStringLiteral("自定义单号")},
                {QStringLiteral("BillNote"), QStringLiteral("摘要说明")}};
    case BillKind::StockCount:
        return {{QStringLiteral("CKNAME"), QStringLiteral("仓库名称")},
                {QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                {QStringLiteral("BILLMan"), QStringLiteral("经手人")},
                {QStringLiteral("MyBillCode"), QStringLiteral("自定义单号")},
                {QStringLiteral("BillNote"), QStringLiteral("摘要说明")}};
    }
    return {};
}

QString BillListQuery::selectPart() const
{
    const BillKindInfo& info = BillKindInfo::of(m_kind);
    // NOGET is the amount still to collect: due less paid, with a null paid counted as 0; it stays
    // null when the due amount is null.
    if (BillKindInfo::isBusiness(m_kind))
        return QStringLiteral("SELECT B.*, CASE WHEN B.YSMONEY IS NULL THEN NULL "
                              "ELSE B.YSMONEY - COALESCE(B.GETEDMONEY, 0) END AS NOGET FROM %1 B")
            .arg(info.headerTable);
    return QStringLiteral("SELECT B.* FROM %1 B").arg(info.headerTable);
}

BillListQuery::Statement BillListQuery::headersBetween(const QDate& begin, const QDate& end) const
{
    // Both bounds must be valid dates; BETWEEN below includes both end days.
    if (!begin.isValid() || !end.isValid())
        throw Error(QStringLiteral("日期非法，请重新输入。格式如：2011-01-01"), Error::Kind::Invalid);
    Statement st;
    st.sql = selectPart() + QStringLiteral(" WHERE ");
    // Stock-in and stock-out share one header table, so business bills are narrowed to rows whose
    // BILLTYPE is the kind's code.
    if (BillKindInfo::isBusiness(m_kind)) {
        st.sql += QStringLiteral("B.BILLTYPE=? AND ");
        st.params.append(BillKindInfo::of(m_kind).code);
    }
    st.sql += QStringLiteral("B.DDATE BETWEEN ? AND ?");
    st.params.append(begin);
    st.params.append(end);
    return st;
}

db::Rows BillListQuery::billsBetween(const QDate& begin, const QDate& end)
{
    Statement st = headersBetween(begin, end);
    st.sql += QStringLiteral(" ORDER BY B.BILLCODE DESC");
    db::Rows rows;
    m_con.transact([&](db::Transaction& t) { rows = t.query(st.sql, st.params); }, true);
    return rows;
}

BillListQuery::Statement BillListQuery::headers(const BillSearch& search) const
{
    Statement st = headersBetween(search.beginDate, search.endDate);
    const QString value = search.fieldValue.trimmed();
    const QString field = search.fieldName.trimmed();
    // A field filter applies only when both name and value are non-blank. The name must match a
    // searchFields column, ignoring case, or the search throws.
    if (!field.isEmpty() && !value.isEmpty()) {
        bool known = false;
        for (const BillSearchField& f : searchFields(m_kind))
            known = known || f.column.compare(field, Qt::CaseInsensitive) == 0;
        if (!known)
            throw Error(QStringLiteral("不能按该字段查询：%1").arg(field), Error::Kind::Invalid);
        // The column text placed in the SQL comes from SchemaNames for the header table; the value
        // always goes in as a parameter.
        const QString column = SchemaNames::column(BillKindInfo::of(m_kind).headerTable, field);
        if (search.like) {
            // A like search matches the value anywhere, through LikePattern's pattern and escape
            // clause.
            st.sql += QStringLiteral(" AND B.%1 LIKE %2%3").arg(column, LikePattern::kParameter, LikePattern::kEscapeClause);
            st.params.append(LikePattern::contains(value));
        } else {
            st.sql += QStringLiteral(" AND B.%1=").arg(column) + LikePattern::kParameter;
            st.params.append(LikePattern::checked(value));
        }
    }
    // Other audit states add no condition.
    if (search.state == BillState::Comfir)
        st.sql += QStringLiteral(" AND B.ISSH=TRUE");
    else if (search.state == BillState::Cancel)
        st.sql += QStringLiteral(" AND B.ISSH=FALSE");
    // The settled filter applies only to business bills.
    if (BillKindInfo::isBusiness(m_kind)) {
        if (search.settled == SettledFilter::Settled)
            st.sql += QStringLiteral(" AND B.ISOVER=TRUE");
        else if (search.settled == SettledFilter::Unsettled)
            st.sql += QStringLiteral(" AND B.ISOVER=FALSE");
    }
    st.sql += QStringLiteral(" ORDER BY B.BILLCODE DESC");
    return st;
}

BillListQuery::Statement BillListQuery::header(const QString& billCode) const
{
    return {selectPart() + QStringLiteral(" WHERE B.BILLCODE=?"), {billCode.trimmed()}};
}

PagedQuery::Page BillListQuery::page(const BillSearch& search, int pageIndex, int pageSize)
{
    const Statement st = headers(search);
    // The full filtered statement is handed to PagedQuery, which fetches the requested page.
    PagedQuery query(m_con, st.sql, st.params, pageSize);
    query.setPageIndex(pageIndex);
    return query.fetch();
}

std::optional<db::Row> BillListQuery::headerRow(const QString& billCode)
{
    const Statement st = header(billCode);
    return m_con.queryOne(st.sql, st.params);
}

db::Rows BillListQuery::lines(const QString& billCode)
{
    const QString code = billCode.trimmed();
    // A blank code returns no rows without querying; lines come back in SH order.
    if (code.isEmpty())
        return {};
    return m_con.query(QStringLiteral("SELECT * FROM %1 WHERE BILLCODE=? ORDER BY SH ASC")
                           .arg(BillKindInfo::of(m_kind).lineTable),
                       {code});
}

} // namespace qv

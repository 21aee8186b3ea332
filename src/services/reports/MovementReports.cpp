/*
 * Builds the stock-movement reports: a summary per product and warehouse over five kinds of
 * audited bill lines, and two ledgers that list the lines one by one. Each report is a
 * ReportDefinition whose lambdas return SQL text with '?' markers and a matching params list.
 * Tables of branches (a header table, its line table, a bill-type condition and the header's
 * warehouse column) are turned into UNION ALL selects, and each branch appends its own date range
 * to the params in the order its markers appear in the text. The summary has three statements: a
 * plain one, a narrowed one whose text widths come from textWidths, and a footer that sums the
 * branches without grouping. Each ledger has a whole statement and a paged one that sorts only
 * record keys and then reads the page's rows back.
 */
#include "services/reports/MovementReports.h"

#include "data/Transaction.h"
#include "services/reports/ReportSql.h"

namespace qv {

namespace {

using K = GridColumn::Kind;

// The nine measure columns, in the order every summary branch and the footer emit them. UNION ALL
// matches columns by position, so each branch must list all nine in this same order.
const char* const kMeasures[] = {"CKJHQTY",   "CKJHMONEY",   "SXCHQTY",    "SXCHMONEY",   "KCPDQTY",
                                 "CKDBINQTY", "CKDBINMONEY", "CKDBOUTQTY", "CKDBOUTMONEY"};

// The texts the summary groups per branch, over the line `l` and the header `h`'s warehouse.
QStringList summaryTexts(const QString& warehouse)
{
    // Eight grouping texts. Index i lines up with kSummaryTextNames[i] and with the width index
    // handed to ReportSql::narrowText, so the two lists must keep the same length and order.
    return {QStringLiteral("l.SPCODE"), QStringLiteral("l.SPNAME"),   QStringLiteral("l.SPKG"),
            QStringLiteral("l.SPDW"),   QStringLiteral("l.SPCOLOR"),  QStringLiteral("l.SPPINPAI"),
            QStringLiteral("l.SPSN"),   QStringLiteral("h.") + warehouse};
}

// Output names of the summaryTexts entries. The warehouse column of any branch comes out as
// CKNAME, which lets the union's branches line up whichever header column holds the warehouse.
const char* const kSummaryTextNames[] = {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPCOLOR", "SPPINPAI", "SPSN", "CKNAME"};

// One grouped branch of the summary: the audited lines of a header table within the range, per product
// and warehouse, giving `qty` (and `money`) and 0 for every other measure. With `widths`, the texts are
// cast to their widths in a derived table first, so that the grouping sorts what the values hold.
QString summaryBranch(const QString& header, const QString& lines, const QString& typeCondition,
                      const QString& warehouse, const QString& qty, const QString& money,
                      const TextWidths* widths = nullptr)
{
    // With widths, the sums read the Q and M columns of the derived table N; without widths, they
    // read the line directly.
    const QString q = widths ? QStringLiteral("N.Q") : QStringLiteral("l.SPQTY");
    const QString m = widths ? QStringLiteral("N.M") : QStringLiteral("l.SPMONEY");
    // Only the branch's own qty and money measures are summed. Every other measure is a typed
    // zero, so the union's columns share one numeric type. For example, the PDBILL branch gives
    // KCPDQTY = COALESCE(SUM(l.SPQTY), 0) and zero for the other eight. An empty money equals no
    // measure name, so it picks nothing.
    QStringList measures;
    for (const char* name : kMeasures) {
        const QString n = QString::fromLatin1(name);
        if (n == qty)
            measures << QStringLiteral("COALESCE(SUM(%1), 0) AS %2").arg(q, n);
        else if (n == money)
            measures << QStringLiteral("COALESCE(SUM(%1), 0) AS %2").arg(m, n);
        else
            measures << QStringLiteral("CAST(0 AS NUMERIC(18,4)) AS %1").arg(n);
    }
    // typeCondition is either empty or begins with " AND", so it slots in straight after the audit
    // test. The two '?' here take the range that summaryStatement adds once for each branch.
    const QString from = QStringLiteral(" FROM %1 h JOIN %2 l ON l.BILLCODE = h.BILLCODE WHERE h.ISSH = TRUE%3 AND "
                                        "h.DDATE BETWEEN ? AND ?")
                             .arg(header, lines, typeCondition);
    // Plain form: the branch groups straight on the line's texts and on the header's warehouse
    // column, with that column aliased to CKNAME.
    if (!widths)
        return QStringLiteral("SELECT l.SPCODE, l.SPNAME, l.SPKG, l.SPDW, l.SPCOLOR, l.SPPINPAI, l.SPSN, "
                              "h.%1 AS CKNAME, %2%3 "
                              "GROUP BY l.SPCODE, l.SPNAME, l.SPKG, l.SPDW, l.SPCOLOR, l.SPPINPAI, l.SPSN, h.%1")
            .arg(warehouse, measures.join(QStringLiteral(", ")), from);
    // Narrowed form: the inner select casts each text to its measured width under its output name
    // and carries the raw quantity (and the amount, when the branch has one). The outer select
    // then groups on those narrowed values.
    const QStringList texts = summaryTexts(warehouse);
    QStringList inner, outer;
    for (int i = 0; i < texts.size(); ++i) {
        const QString name = QString::fromLatin1(kSummaryTextNames[i]);
        inner << QStringLiteral("%1 AS %2").arg(ReportSql::narrowText(texts.at(i), *widths, i), name);
        outer << QStringLiteral("N.") + name;
    }
    inner << QStringLiteral("l.SPQTY AS Q");
    // M is selected only when the branch has a money measure. When it has none, no measure sums
    // N.M, so leaving M out breaks nothing.
    if (!money.isEmpty())
        inner << QStringLiteral("l.SPMONEY AS M");
    // The inner select goes through ReportSql::ownRecord together with its column count, and the
    // result is used as the derived table N.
    const QString record =
        ReportSql::ownRecord(QStringLiteral("SELECT %1%2").arg(inner.join(QStringLiteral(", ")), from), int(inner.size()));
    return QStringLiteral("SELECT %1, %2 FROM (%3) N GROUP BY %1")
        .arg(outer.join(QStringLiteral(", ")), measures.join(QStringLiteral(", ")), record);
}

// One summary branch. qty and money name the kMeasures columns that receive this branch's sums,
// and an empty money means the branch has no amount.
struct SummaryBranch
{
    QString header, lines, typeCondition, warehouse, qty, money;
};

// Five branches, and their order fixes the order of the params. The two DBBILL branches read the
// same lines through INCK and OUTCK, so each transfer line counts under both warehouses, once in
// each measure.
QList<SummaryBranch> summaryBranches()
{
    return {
        {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND h.BILLTYPE = 'RK'"),
         QStringLiteral("CKNAME"), QStringLiteral("CKJHQTY"), QStringLiteral("CKJHMONEY")},
        {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND h.BILLTYPE = 'CK'"),
         QStringLiteral("CKNAME"), QStringLiteral("SXCHQTY"), QStringLiteral("SXCHMONEY")},
        {QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("INCK"),
         QStringLiteral("CKDBINQTY"), QStringLiteral("CKDBINMONEY")},
        {QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("OUTCK"),
         QStringLiteral("CKDBOUTQTY"), QStringLiteral("CKDBOUTMONEY")},
        {QStringLiteral("PDBILL"), QStringLiteral("PDBILL_2"), QString(), QStringLiteral("CKNAME"),
         QStringLiteral("KCPDQTY"), QString()},
    };
}

// The summary's filters compare the union's columns (T.); within one branch they compare the line's
// columns and the header's warehouse.
QList<ReportFilterSpec> branchFilters(QList<ReportFilterSpec> filters, const QString& warehouse)
{
    // Removes the two-character "T." prefix: "T.SPCODE" becomes "l.SPCODE". T.CKNAME becomes the
    // branch's own warehouse column; for the OUTCK transfer branch that gives "h.OUTCK".
    for (ReportFilterSpec& f : filters)
        f.column = f.column == QLatin1String("T.CKNAME") ? QStringLiteral("h.") + warehouse
                                                          : QStringLiteral("l.") + f.column.mid(2);
    return filters;
}

// The summary's footer without grouping anything twice: each measure is the plain sum of its branch's
// lines that have a stock row (the rows' inner join with STOCKINFO), and the current stock is counted once
// per warehouse and product of the result.
ListStatement summaryTotals(const QList<ReportFilterSpec>& filters, const ReportFilter& filter)
{
    // Returns a single row. FROM cross-joins five one-row aggregates R1..R5, one per branch, and
    // the select list combines their sums.
    ListStatement s;
    QStringList parts, pairs, counts;
    // These params are appended last because the NOWQTY subquery's markers sit in the select list,
    // ahead of the FROM clause that holds the branch sums.
    db::Params partParams; // the branch sums come after the current stock's select in the text
    QHash<QString, QString> measure; // measure -> its expression over the branch sums
    int i = 0;
    for (const SummaryBranch& b : summaryBranches()) {
        const QString r = QStringLiteral("R%1").arg(++i);
        // COUNT(*) feeds the no-rows guard below. The EXISTS keeps only lines that have a
        // STOCKINFO row, matching the inner join with STOCKINFO in summaryStatement so that the
        // footer agrees with the grid.
        ListStatement part;
        // The stock-count lines carry no amount.
        const QString money = b.money.isEmpty() ? QStringLiteral("CAST(NULL AS NUMERIC(18,4))") : QStringLiteral("SUM(l.SPMONEY)");
        part.sql = QStringLiteral("SELECT COUNT(*) AS N, SUM(l.SPQTY) AS Q, %5 AS M FROM %1 h JOIN %2 l "
                                  "ON l.BILLCODE = h.BILLCODE WHERE h.ISSH = TRUE%3 AND h.DDATE BETWEEN ? AND ? "
                                  "AND EXISTS (SELECT 1 FROM STOCKINFO S WHERE S.CKNAME = h.%4 AND S.SPCODE = l.SPCODE)")
                       .arg(b.header, b.lines, b.typeCondition, b.warehouse, money);
        // Range first, then filters, which matches the order of the markers: the range sits in the
        // WHERE clause before the conditions that addFilters appends.
        ReportSql::addRange(filter, part.params);
        ReportSql::addFilters(branchFilters(filters, b.warehouse), filter, part);
        parts << QStringLiteral("(%1) %2").arg(part.sql, r);
        partParams += part.params;
        counts << r + QStringLiteral(".N");
        // Maps each measure to its R-column. In R2, for instance, SXCHQTY becomes COALESCE(R2.Q,
        // 0).
        measure.insert(b.qty, QStringLiteral("COALESCE(%1.Q, 0)").arg(r));
        if (!b.money.isEmpty())
            measure.insert(b.money, QStringLiteral("COALESCE(%1.M, 0)").arg(r));
    }
    // The warehouse and product pairs of the result, for the current stock.
    i = 0;
    // A second pass produces the (warehouse, product) pairs of every branch, filtered like the
    // sums. These pairs have no EXISTS test, because the join with STOCKINFO in NOWQTY drops pairs
    // that have no stock row.
    for (const SummaryBranch& b : summaryBranches()) {
        ListStatement pair;
        pair.sql = QStringLiteral("SELECT h.%1 AS CKNAME, l.SPCODE FROM %2 h JOIN %3 l ON l.BILLCODE = h.BILLCODE "
                                  "WHERE h.ISSH = TRUE%4 AND h.DDATE BETWEEN ? AND ?")
                       .arg(b.warehouse, b.header, b.lines, b.typeCondition);
        ReportSql::addRange(filter, pair.params);
        ReportSql::addFilters(branchFilters(filters, b.warehouse), filter, pair);
        pairs << pair.sql;
        s.params += pair.params;
    }
    // Measures that no branch fills (none at present, since all nine are covered) fall back to a
    // literal 0, so m() never returns an empty string.
    for (const char* m : kMeasures)
        if (!measure.contains(QString::fromLatin1(m)))
            measure.insert(QString::fromLatin1(m), QStringLiteral("0"));
    auto m = [&](const char* name) { return measure.value(QString::fromLatin1(name)); };
    // The same combinations as the grid's RKQTY and CKQTY, built over the branch sums rather than
    // over grouped rows.
    const QString rk = QStringLiteral("%1 + %2 + %3").arg(m("CKJHQTY"), m("CKDBINQTY"), m("KCPDQTY"));
    const QString ck = QStringLiteral("%1 + %2").arg(m("SXCHQTY"), m("CKDBOUTQTY"));
    QStringList columns;
    for (const char* name : kMeasures)
        columns << QStringLiteral("%1 AS %2").arg(m(name), QString::fromLatin1(name));
    // For NOWQTY, the pairs are grouped so that each warehouse and product counts once, even when
    // several branches or lines share it, before their stock quantities are added up.
    columns << QStringLiteral("%1 AS RKQTY").arg(rk)
            << QStringLiteral("%1 + %2 AS RKMONEY").arg(m("CKJHMONEY"), m("CKDBINMONEY"))
            << QStringLiteral("%1 AS CKQTY").arg(ck)
            << QStringLiteral("%1 + %2 AS CKMONEY").arg(m("SXCHMONEY"), m("CKDBOUTMONEY"))
            << QStringLiteral("(%1) - (%2) AS THISQTY").arg(rk, ck)
            << QStringLiteral("(SELECT SUM(S.SPQTY) FROM (SELECT P.CKNAME, P.SPCODE FROM (%1) P GROUP BY P.CKNAME, "
                              "P.SPCODE) G JOIN STOCKINFO S ON S.CKNAME = G.CKNAME AND S.SPCODE = G.SPCODE) AS NOWQTY")
                   .arg(pairs.join(QStringLiteral(" UNION ALL ")));
    // No row of the result: no figure at all, as a sum over no rows gives.
    QStringList guarded;
    // Each column is split at its last " AS " so that only the expression is wrapped in the guard.
    // It has to be the last occurrence because the NOWQTY subquery contains " AS " inside itself.
    // When the counts of all five branches add up to 0, every column is NULL.
    for (const QString& c : columns) {
        const qsizetype as = c.lastIndexOf(QLatin1String(" AS "));
        guarded << QStringLiteral("CASE WHEN %1 = 0 THEN NULL ELSE %2 END%3")
                       .arg(counts.join(QStringLiteral(" + ")), c.left(as), c.mid(as));
    }
    // Only one ListStatement is filled here, so s.params ends up holding the pair params first and
    // the branch-sum params after them, the same order as the markers in the text.
    s.sql = QStringLiteral("SELECT %1 FROM %2").arg(guarded.join(QStringLiteral(", ")), parts.join(QStringLiteral(", ")));
    s.params += partParams;
    return s;
}

// The grid statement. With widths it builds the narrowed branches; without them it groups the raw
// texts.
ListStatement summaryStatement(const QList<ReportFilterSpec>& filters, const ReportFilter& filter,
                               const TextWidths* widths = nullptr)
{
    QStringList branches;
    ListStatement s;
    for (const SummaryBranch& b : summaryBranches()) {
        branches << summaryBranch(b.header, b.lines, b.typeCondition, b.warehouse, b.qty, b.money, widths);
        // One range per branch, in union order, because each branch has its own BETWEEN.
        ReportSql::addRange(filter, s.params);
    }
    // The inner join with STOCKINFO drops every product and warehouse that has no stock row.
    // NOWQTY uses MAX rather than SUM because the join repeats the same stock row once for each
    // union row in the group.
    s.sql = QStringLiteral(
                "SELECT T.SPCODE, T.SPNAME, T.SPKG, T.SPDW, T.SPCOLOR, T.SPPINPAI, T.SPSN, T.CKNAME, "
                "SUM(T.CKJHQTY) AS CKJHQTY, SUM(T.CKJHMONEY) AS CKJHMONEY, SUM(T.SXCHQTY) AS SXCHQTY, "
                "SUM(T.SXCHMONEY) AS SXCHMONEY, SUM(T.KCPDQTY) AS KCPDQTY, SUM(T.CKDBINQTY) AS CKDBINQTY, "
                "SUM(T.CKDBINMONEY) AS CKDBINMONEY, SUM(T.CKDBOUTQTY) AS CKDBOUTQTY, "
                "SUM(T.CKDBOUTMONEY) AS CKDBOUTMONEY, "
                "SUM(T.CKJHQTY + T.CKDBINQTY + T.KCPDQTY) AS RKQTY, SUM(T.CKJHMONEY + T.CKDBINMONEY) AS RKMONEY, "
                "SUM(T.SXCHQTY + T.CKDBOUTQTY) AS CKQTY, SUM(T.SXCHMONEY + T.CKDBOUTMONEY) AS CKMONEY, "
                "SUM(T.CKJHQTY + T.CKDBINQTY + T.KCPDQTY) - SUM(T.SXCHQTY + T.CKDBOUTQTY) AS THISQTY, "
                "MAX(S.SPQTY) AS NOWQTY FROM (%1) T JOIN STOCKINFO S ON S.CKNAME = T.CKNAME AND "
                "S.SPCODE = T.SPCODE WHERE 1 = 1")
                .arg(branches.join(QStringLiteral(" UNION ALL ")));
    // Filters go after WHERE 1 = 1 and compare the union's T. columns, so they narrow the rows
    // before the outer grouping.
    ReportSql::addFilters(filters, filter, s);
    // The GROUP BY is appended after the filters, so filter conditions can never land behind it.
    s.sql += QStringLiteral(" GROUP BY T.SPCODE, T.SPNAME, T.SPKG, T.SPDW, T.SPCOLOR, T.CKNAME, T.SPPINPAI, T.SPSN");
    return s;
}

QList<GridColumn> summaryColumns()
{
    // The field names must match the statement's aliases. Columns passed true as the fourth
    // argument are the summed measures.
    QList<GridColumn> c{
        ReportSql::column("SPCODE", QStringLiteral("商品编码")),
        ReportSql::column("SPNAME", QStringLiteral("商品名称"), K::Text, false, 140),
        ReportSql::column("SPKG", QStringLiteral("规格型号")),
        ReportSql::column("SPDW", QStringLiteral("单位"), K::Text, false, 60),
        ReportSql::column("SPCOLOR", QStringLiteral("颜色"), K::Text, false, 70),
        ReportSql::column("SPPINPAI", QStringLiteral("品牌"), K::Text, false, 80),
        ReportSql::column("SPSN", QStringLiteral("条形码")),
        ReportSql::column("CKNAME", QStringLiteral("仓库名称")),
        ReportSql::column("CKJHQTY", QStringLiteral("入库总数量"), K::Quantity, true),
        ReportSql::column("CKJHMONEY", QStringLiteral("入库总金额"), K::Money, true),
        ReportSql::column("SXCHQTY", QStringLiteral("出库总数量"), K::Quantity, true),
        ReportSql::column("SXCHMONEY", QStringLiteral("出库总金额"), K::Money, true),
        ReportSql::column("KCPDQTY", QStringLiteral("盘点损溢总数量"), K::Quantity, true),
        ReportSql::column("CKDBINQTY", QStringLiteral("调货入库总数量"), K::Quantity, true),
        ReportSql::column("CKDBINMONEY", QStringLiteral("调货入库总金额"), K::Money, true),
        ReportSql::column("CKDBOUTQTY", QStringLiteral("调货出库总数量"), K::Quantity, true),
        ReportSql::column("CKDBOUTMONEY", QStringLiteral("调货出库总金额"), K::Money, true),
        // The combined columns keep the plain number format.
        ReportSql::column("RKQTY", QStringLiteral("本期入库总数量"), K::Integer, true),
        ReportSql::column("RKMONEY", QStringLiteral("本期入库总金额"), K::Integer, true),
        ReportSql::column("CKQTY", QStringLiteral("本期出库总数量"), K::Integer, true),
        ReportSql::column("CKMONEY", QStringLiteral("本期出库总金额"), K::Integer, true),
        ReportSql::column("THISQTY", QStringLiteral("本期结余总数量"), K::Quantity, true),
        ReportSql::column("NOWQTY", QStringLiteral("现有库存数量"), K::Quantity, true),
    };
    // The current stock of a warehouse and product shows on the row of each variant of its texts.
    c.last().sumOncePer = QStringList{QStringLiteral("CKNAME"), QStringLiteral("SPCODE")};
    // Header colours by field. The RK prefix matches only RKQTY and RKMONEY in this list.
    const QString blue = QStringLiteral("#0000ff"), green = QStringLiteral("#008040"), red = QStringLiteral("#ff0000");
    for (GridColumn& col : c) {
        if (col.field.startsWith(QLatin1String("RK")))
            col.titleColor = blue;
        else if (col.field == QLatin1String("CKQTY") || col.field == QLatin1String("CKMONEY"))
            col.titleColor = green;
        else if (col.field == QLatin1String("THISQTY") || col.field == QLatin1String("NOWQTY"))
            col.titleColor = red;
    }
    return c;
}

// One branch of the ledgers: the lines of one header table of one kind within the range.
struct LedgerBranch
{
    // typeText is the literal that is written into the STYPE column for every line of the branch.
    QString header, lines, typeCondition, warehouse, typeText;
    // In an out branch a null quantity comes out as 0 rather than NULL, because ledgerColumns
    // wraps it in COALESCE before negating.
    bool out = false; // quantities (and amounts) count negative
};

// The typeCondition strings use the ledger alias a. The two DBBILL branches share one type text
// and differ only in warehouse column and sign, so a transfer shows as a positive line for one
// warehouse and a negative line for the other.
QList<LedgerBranch> stockLedgerBranches()
{
    return {
        {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND a.BILLTYPE = 'RK'"),
         QStringLiteral("CKNAME"), QStringLiteral("入库单"), false},
        {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND a.BILLTYPE = 'CK'"),
         QStringLiteral("CKNAME"), QStringLiteral("出库单"), true},
        {QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("INCK"),
         QStringLiteral("仓库调货单"), false},
        {QStringLiteral("DBBILL"), QStringLiteral("DBBILL_2"), QString(), QStringLiteral("OUTCK"),
         QStringLiteral("仓库调货单"), true},
        {QStringLiteral("PDBILL"), QStringLiteral("PDBILL_2"), QString(), QStringLiteral("CKNAME"),
         QStringLiteral("仓库盘点单"), false},
    };
}

// Only the BUSBILL branches, since the partner columns (CUSCODE, CUSNAME and others) are read from
// the BUSBILL header.
QList<LedgerBranch> partnerLedgerBranches()
{
    return {
        {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND a.BILLTYPE = 'RK'"),
         QStringLiteral("CKNAME"), QStringLiteral("入库单"), false},
        {QStringLiteral("BUSBILL"), QStringLiteral("BUSBILL_2"), QStringLiteral(" AND a.BILLTYPE = 'CK'"),
         QStringLiteral("CKNAME"), QStringLiteral("出库单"), true},
    };
}

// The columns of a ledger branch in the order of the union, as (expression over the header `a` and the
// line `b`, name).
QList<std::pair<QString, QString>> ledgerColumns(const LedgerBranch& branch, bool withPartner, const QString& a,
                                                 const QString& b)
{
    // Negation for out branches: a line with SPQTY 5 in a "CK" bill shows -5.
    const QString qty = branch.out ? QStringLiteral("0 - COALESCE(%1.SPQTY, 0)").arg(b) : b + QStringLiteral(".SPQTY");
    // Cast to VARCHAR(20) so the literal gets one common type across the union's branches.
    const QString type = QStringLiteral("CAST('%1' AS VARCHAR(20))").arg(branch.typeText);
    // h and l pair a column of the header or of the line with the same name as its alias.
    auto h = [&](const char* c) { return std::pair{a + QLatin1Char('.') + QLatin1String(c), QString::fromLatin1(c)}; };
    auto l = [&](const char* c) { return std::pair{b + QLatin1Char('.') + QLatin1String(c), QString::fromLatin1(c)}; };
    QList<std::pair<QString, QString>> c;
    // The stock ledger takes the warehouse from the branch's own column. The partner ledger always
    // reads CKNAME, because both of its branches use CKNAME.
    if (!withPartner) {
        c << std::pair{a + QLatin1Char('.') + branch.warehouse, QStringLiteral("CKNAME")} << h("BILLCODE") << h("DDATE")
          << h("BILLMAN") << std::pair{type, QStringLiteral("STYPE")} << h("ISSH") << std::pair{qty, QStringLiteral("SPQTY")}
          << l("SPCODE") << l("SPNAME") << l("SPKG") << l("SPDW") << l("SPCOLOR") << l("SPPINPAI") << l("SPSN") << l("SH");
        return c;
    }
    const QString money =
        branch.out ? QStringLiteral("0 - COALESCE(%1.SPMONEY, 0)").arg(b) : b + QStringLiteral(".SPMONEY");
    // The count and order of these pairs are the same for every branch of a given withPartner
    // value. ledgerPage depends on that when it indexes column c of each branch.
    c << h("CKNAME") << h("BILLCODE") << h("CUSCODE") << h("CUSNAME") << h("DBILLCODE") << h("MYBILLCODE") << h("DDATE")
      << h("BILLMAN") << std::pair{type, QStringLiteral("STYPE")} << h("ISSH") << h("SHMAN")
      << std::pair{qty, QStringLiteral("SPQTY")} << l("SPCODE") << l("SPNAME") << l("SPPRICE") << l("JK")
      << l("JKPRICE") << std::pair{money, QStringLiteral("SPMONEY")} << l("SPNOTE") << l("SPKG") << l("SPDW")
      << l("SPCOLOR") << l("SPPINPAI") << l("SPSN") << l("SH");
    return c;
}

// A branch select for the unpaged ledger, under the aliases a and b. A column is aliased only when
// its expression is not already a plain a.NAME or b.NAME.
QString ledgerBranch(const LedgerBranch& branch, bool withPartner)
{
    QStringList columns;
    for (const auto& [expression, name] : ledgerColumns(branch, withPartner, QStringLiteral("a"), QStringLiteral("b")))
        columns << (expression == QLatin1String("a.") + name || expression == QLatin1String("b.") + name
                        ? expression
                        : expression + QStringLiteral(" AS ") + name);
    // Unlike the summary, the ledger has no fixed audit test here. The audit state is applied to
    // the union later through addState.
    return QStringLiteral("SELECT %1 FROM %2 a JOIN %3 b ON b.BILLCODE = a.BILLCODE WHERE a.DDATE BETWEEN ? AND ?%4")
        .arg(columns.join(QStringLiteral(", ")), branch.header, branch.lines, branch.typeCondition);
}

// The ledgers: every branch with its own date range, then the filters and the audit state on the union.
ListStatement ledgerStatement(const QList<LedgerBranch>& branches, bool withPartner,
                              const QList<ReportFilterSpec>& filters, const ReportFilter& filter)
{
    // The whole ledger: one range per branch, in union order, then the filters and the audit state
    // on the union alias SPINOUT. The definition's orderBy supplies the sort.
    ListStatement s;
    QStringList selects;
    for (const LedgerBranch& b : branches) {
        selects << ledgerBranch(b, withPartner);
        ReportSql::addRange(filter, s.params);
    }
    s.sql = QStringLiteral("SELECT * FROM (%1) SPINOUT WHERE 1 = 1").arg(selects.join(QStringLiteral(" UNION ALL ")));
    ReportSql::addFilters(filters, filter, s);
    ReportSql::addState(QStringLiteral("SPINOUT.ISSH"), filter.state, s);
    return s;
}

// A page of a ledger. Only the order columns and the record keys of each branch's header and line are
// sorted, with the page's window inside, each branch filtered on its own columns; then the page's rows
// are read back by record key from their branch's tables. The branch number and the line's record key
// break ties, so that pages join up.
ListStatement ledgerPage(const QList<LedgerBranch>& branches, bool withPartner, const QList<ReportFilterSpec>& filters,
                         const ReportFilter& filter, qint64 skip, qint64 first)
{
    ListStatement s;
    QStringList keys;
    for (int i = 0; i < branches.size(); ++i) {
        const LedgerBranch& b = branches.at(i);
        ListStatement k;
        // Key query of branch i. It carries the branch number BR, the header and line record keys
        // HK and LK, and only the columns the page is ordered by.
        k.sql = QStringLiteral("SELECT CAST(%1 AS INTEGER) AS BR, a.RDB$DB_KEY AS HK, b.RDB$DB_KEY AS LK, a.DDATE, "
                               "a.BILLCODE, b.SH, a.%2 AS CKNAME FROM %3 a JOIN %4 b ON b.BILLCODE = a.BILLCODE "
                               "WHERE a.DDATE BETWEEN ? AND ?%5")
                    .arg(i + 1)
                    .arg(b.warehouse, b.header, b.lines, b.typeCondition);
        ReportSql::addRange(filter, k.params);
        QList<ReportFilterSpec> own = filters;
        for (ReportFilterSpec& f : own) {
            // Each filter column is assumed to start with "SPINOUT.", as every one from
            // movementFilters and the ledger definitions does. "SPINOUT.SPCODE" becomes
            // "b.SPCODE", BILLMAN and CUSNAME go to the header a, and "SPINOUT.CKNAME" on the
            // OUTCK branch becomes "a.OUTCK".
            const QString column = f.column.mid(QStringLiteral("SPINOUT.").size());
            f.column = column == QLatin1String("CKNAME")                                    ? QStringLiteral("a.") + b.warehouse
                       : column == QLatin1String("BILLMAN") || column == QLatin1String("CUSNAME") ? QStringLiteral("a.") + column
                                                                                           : QStringLiteral("b.") + column;
        }
        ReportSql::addFilters(own, filter, k);
        // The audit state is applied inside each branch on the header's ISSH, taking the place of
        // the union-level check in ledgerStatement.
        ReportSql::addState(QStringLiteral("a.ISSH"), filter.state, k);
        keys << k.sql;
        s.params += k.params;
    }
    // The same keys as the definition's orderBy, followed by BR and LK as tie-breakers. Without
    // them, rows that share a date, bill and SH could swap places between page queries and be
    // repeated or skipped.
    const QString order = withPartner ? QStringLiteral("%1DDATE, %1BILLCODE, %1SH, %1BR, %1LK")
                                      : QStringLiteral("%1DDATE, %1BILLCODE, %1SH, %1CKNAME, %1BR, %1LK");
    // db::pagedSql cuts the window of skip and first rows out of the sorted key union. Only keys
    // are sorted here, not full rows.
    const QString window = db::pagedSql(QStringLiteral("SELECT * FROM (%1) W ORDER BY %2")
                                            .arg(keys.join(QStringLiteral(" UNION ALL ")), order.arg(QStringLiteral("W."))),
                                        skip, first);
    QStringList joins;
    QList<QStringList> perBranch;
    for (int i = 0; i < branches.size(); ++i) {
        const LedgerBranch& b = branches.at(i);
        const QString a = QStringLiteral("A%1").arg(i + 1), l = QStringLiteral("L%1").arg(i + 1);
        // Every key row joins the tables of every branch, but the K.BR test lets only its own
        // branch's pair match; the other branches' columns come back NULL.
        joins << QStringLiteral("LEFT JOIN %1 %2 ON K.BR = %3 AND %2.RDB$DB_KEY = K.HK").arg(b.header, a).arg(i + 1)
              << QStringLiteral("LEFT JOIN %1 %2 ON K.BR = %3 AND %2.RDB$DB_KEY = K.LK").arg(b.lines, l).arg(i + 1);
        QStringList expressions;
        for (const auto& c : ledgerColumns(b, withPartner, a, l))
            expressions << c.first;
        perBranch << expressions;
    }
    QStringList columns;
    // Only the names are taken from the first branch, with empty prefixes. This needs at least one
    // branch, and both branch lists have some.
    const QList<std::pair<QString, QString>> names = ledgerColumns(branches.first(), withPartner, {}, {});
    for (int c = 0; c < names.size(); ++c) {
        // For each output column, CASE K.BR picks the expression of the branch the row came from,
        // e.g. WHEN 2 THEN 0 - COALESCE(L2.SPQTY, 0) for SPQTY in the "CK" branch.
        QString e = QStringLiteral("CASE K.BR");
        for (int i = 0; i < branches.size(); ++i)
            e += QStringLiteral(" WHEN %1 THEN %2").arg(i + 1).arg(perBranch.at(i).at(c));
        columns << e + QStringLiteral(" END AS ") + names.at(c).second;
    }
    // The joins do not keep the window's order, so the same order is applied again over K.
    s.sql = QStringLiteral("SELECT %1 FROM (%2) K %3 ORDER BY %4")
                .arg(columns.join(QStringLiteral(", ")), window, joins.join(QLatin1Char(' ')), order.arg(QStringLiteral("K.")));
    return s;
}

QList<ReportFilterSpec> movementFilters(bool summary)
{
    // The summary filters compare the union alias T and the ledgers compare SPINOUT; branchFilters
    // and ledgerPage both rely on these prefixes.
    const QString p = summary ? QStringLiteral("T.") : QStringLiteral("SPINOUT.");
    QList<ReportFilterSpec> f = ReportSql::productFilters(p);
    // The colour is the fifth entry of ReportSql::productFilters.
    if (summary)
        f[4].trimmed = false; // the summary compares the colour as the box shows it
    f << ReportSql::warehouseFilter(p + QStringLiteral("CKNAME"), ReportField::Warehouse, QStringLiteral("btnCK"),
                                    QStringLiteral("cbbCK"), QStringLiteral("仓库选择"));
    return f;
}

} // namespace

ReportDefinition MovementReports::summary()
{
    // The summary report. Its lambdas capture a copy of the filter list, so the filters they
    // compare are the ones set at this point.
    ReportDefinition r;
    r.name = QStringLiteral("inout-sum");
    r.formName = QStringLiteral("TfrmInOutSum");
    r.caption = QStringLiteral("进出存汇总");
    r.moduleName = QStringLiteral("mmJXCSUM"); // its menu item: rights hang below it
    r.errorText = QStringLiteral("生成商品进出存汇总表出错,请重试：");
    // Errors in this report surface as warnings, and unaudited rows are not marked red because the
    // summary reads only audited bills.
    r.errorAsWarning = true;
    r.note = QStringLiteral("未审核单据不在汇总范围");
    r.redUnaudited = false;
    r.captionTable = QStringLiteral("ZLSPINFO");
    r.filters = movementFilters(true);
    r.columns = [](const ReportFilter&) { return summaryColumns(); };
    r.totals = [filters = r.filters](const ReportFilter& filter) { return summaryTotals(filters, filter); };
    r.statement = [filters = r.filters](const ReportFilter& filter) { return summaryStatement(filters, filter); };
    // Measures the widths of the eight texts over every audited branch line in the range. No
    // filters are applied and nothing is grouped; the texts are numbered X0..X7 in summaryTexts
    // order.
    r.textWidths = [](const ReportFilter& filter) {
        ListStatement body;
        QStringList selects;
        for (const SummaryBranch& b : summaryBranches()) {
            QStringList texts = summaryTexts(b.warehouse);
            for (int i = 0; i < texts.size(); ++i)
                texts[i] += QStringLiteral(" AS X%1").arg(i);
            selects << QStringLiteral("SELECT %1 FROM %2 h JOIN %3 l ON l.BILLCODE = h.BILLCODE WHERE h.ISSH = TRUE%4 "
                                      "AND h.DDATE BETWEEN ? AND ?")
                           .arg(texts.join(QStringLiteral(", ")), b.header, b.lines, b.typeCondition);
            ReportSql::addRange(filter, body.params);
        }
        // The body starts at FROM; ReportSql::textWidths puts the select of the W.X columns in
        // front of it, with the params of the five ranges in branch order.
        body.sql = QStringLiteral(" FROM (%1) W").arg(selects.join(QStringLiteral(" UNION ALL ")));
        QStringList texts;
        for (int i = 0; i < int(std::size(kSummaryTextNames)); ++i)
            texts << QStringLiteral("W.X%1").arg(i);
        return ReportSql::textWidths(texts, body);
    };
    // The narrowed statement is the grid statement with the measured widths passed through to
    // every branch.
    r.narrowed = [filters = r.filters](const ReportFilter& filter, const TextWidths& widths) {
        return summaryStatement(filters, filter, &widths);
    };
    return r;
}

ReportDefinition MovementReports::ledger()
{
    // The stock ledger, over all five stock branches and filtered by audit state through hasState.
    ReportDefinition r;
    r.name = QStringLiteral("inout-ledger");
    r.formName = QStringLiteral("TfrmInOutDetail");
    r.caption = QStringLiteral("库存出入明细报表");
    r.moduleName = QStringLiteral("mmJXCDetail");
    r.printKind = QStringLiteral("btInOutDetail");
    r.errorText = QStringLiteral("生成商品出入库明细报表错误,请重试：");
    r.hasState = true;
    r.captionTable = QStringLiteral("ZLSPINFO");
    r.filters = movementFilters(false);
    // BILLMAN is read from the header: ledgerPage maps SPINOUT.BILLMAN to a.BILLMAN.
    r.filters << ReportSql::employeeFilter(QStringLiteral("SPINOUT.BILLMAN"));
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{
            ReportSql::column("CKNAME", QStringLiteral("仓库名称")),
            ReportSql::column("BILLCODE", QStringLiteral("单据编号"), K::Text, false, 150),
            ReportSql::column("BILLMAN", QStringLiteral("经手人"), K::Text, false, 70),
            ReportSql::column("STYPE", QStringLiteral("单据类型"), K::Text, false, 80),
            ReportSql::column("SPQTY", QStringLiteral("数量变动"), K::Quantity, true),
            ReportSql::column("SPCODE", QStringLiteral("商品编码")),
            ReportSql::column("SPNAME", QStringLiteral("商品名称"), K::Text, false, 140),
            ReportSql::column("SPKG", QStringLiteral("规格型号")),
            ReportSql::column("SPDW", QStringLiteral("单位"), K::Text, false, 60),
            ReportSql::column("SPCOLOR", QStringLiteral("颜色"), K::Text, false, 70),
            ReportSql::column("SPPINPAI", QStringLiteral("品牌"), K::Text, false, 80),
            ReportSql::column("SPSN", QStringLiteral("条形码")),
            GridColumn::flag("ISSH", QStringLiteral("审核状态"), QStringLiteral("已审核"), QStringLiteral("未审核"), 70),
            ReportSql::column("DDATE", QStringLiteral("业务日期"), K::Date, false, 90),
        };
    };
    // statement and page build the same rows, so they must use the same branches and filters.
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        return ledgerStatement(stockLedgerBranches(), false, filters, filter);
    };
    r.page = [filters = r.filters](const ReportFilter& filter, qint64 skip, qint64 first) {
        return ledgerPage(stockLedgerBranches(), false, filters, filter, skip, first);
    };
    // Must agree with the first four keys of ledgerPage's order for the stock ledger, which orders
    // by CKNAME before its tie-breakers.
    r.orderBy = QStringLiteral(" ORDER BY SPINOUT.DDATE, SPINOUT.BILLCODE, SPINOUT.SH, SPINOUT.CKNAME");
    return r;
}

ReportDefinition MovementReports::partnerLedger()
{
    // The partner ledger: only the "RK" and "CK" business bills, with the partner, price and
    // amount columns.
    ReportDefinition r;
    r.name = QStringLiteral("partner-ledger");
    r.formName = QStringLiteral("TfrmInOutDetailByUnit");
    r.caption = QStringLiteral("往来单位出入库明细");
    r.moduleName = QStringLiteral("mmInOutDetailByUnit");
    r.printKind = QStringLiteral("btInOutDetailByUnit");
    r.errorText = QStringLiteral("生成往来单位出入库明细报表错误,请重试：");
    r.hasState = true;
    r.captionTable = QStringLiteral("ZLSPINFO");
    r.filters = movementFilters(false);
    // CUSNAME is also read from the header in pages.
    r.filters << ReportSql::employeeFilter(QStringLiteral("SPINOUT.BILLMAN"))
              << ReportSql::partnerFilter(QStringLiteral("SPINOUT.CUSNAME"));
    r.columns = [](const ReportFilter&) {
        return QList<GridColumn>{
            ReportSql::column("CKNAME", QStringLiteral("仓库名称")),
            ReportSql::column("BILLCODE", QStringLiteral("单据编号"), K::Text, false, 150),
            ReportSql::column("CUSCODE", QStringLiteral("往来单位编码")),
            ReportSql::column("CUSNAME", QStringLiteral("往来单位名称"), K::Text, false, 140),
            ReportSql::column("DBILLCODE", QStringLiteral("订单号码")),
            ReportSql::column("MYBILLCODE", QStringLiteral("自定义单号")),
            ReportSql::column("DDATE", QStringLiteral("业务日期"), K::Date, false, 90),
            ReportSql::column("BILLMAN", QStringLiteral("经手人"), K::Text, false, 70),
            ReportSql::column("STYPE", QStringLiteral("单据类型"), K::Text, false, 70),
            GridColumn::flag("ISSH", QStringLiteral("审核状态"), QStringLiteral("已审核"), QStringLiteral("未审核"), 70),
            ReportSql::column("SHMAN", QStringLiteral("审核人"), K::Text, false, 70),
            ReportSql::column("SPQTY", QStringLiteral("数量"), K::Quantity, true),
            ReportSql::column("SPCODE", QStringLiteral("商品编码")),
            ReportSql::column("SPNAME", QStringLiteral("商品名称"), K::Text, false, 140),
            ReportSql::column("SPPRICE", QStringLiteral("单价"), K::Price),
            ReportSql::column("JK", QStringLiteral("折扣"), K::Price, false, 60),
            ReportSql::column("JKPRICE", QStringLiteral("折后价"), K::Price),
            ReportSql::column("SPMONEY", QStringLiteral("金额"), K::Money, true),
            ReportSql::column("SPNOTE", QStringLiteral("备注说明")),
            ReportSql::column("SPKG", QStringLiteral("规格型号")),
            ReportSql::column("SPDW", QStringLiteral("单位"), K::Text, false, 60),
            ReportSql::column("SPCOLOR", QStringLiteral("颜色"), K::Text, false, 70),
            ReportSql::column("SPPINPAI", QStringLiteral("品牌"), K::Text, false, 80),
            ReportSql::column("SPSN", QStringLiteral("条形码")),
        };
    };
    r.statement = [filters = r.filters](const ReportFilter& filter) {
        return ledgerStatement(partnerLedgerBranches(), true, filters, filter);
    };
    r.page = [filters = r.filters](const ReportFilter& filter, qint64 skip, qint64 first) {
        return ledgerPage(partnerLedgerBranches(), true, filters, filter, skip, first);
    };
    // Has no CKNAME key, matching ledgerPage's withPartner order.
    r.orderBy = QStringLiteral(" ORDER BY SPINOUT.DDATE, SPINOUT.BILLCODE, SPINOUT.SH");
    return r;
}

} // namespace qv

/*
 * Runs one report definition over a fixed filter, giving a page of rows, the rows in cursor
 * batches or all at once, and the footer totals. Every read goes through m_con.transact with the
 * read-only flag, so each call has a transaction of its own. Reports with a narrowed select cast
 * grouped texts to widths that textWidths measures once and caches in m_widths and m_widthsRow.
 * When a text has grown since then, page and forEach fall back to wideRowStatement at the declared
 * widths. Totals come first from the measuring row, then from an aggregate select, then from C++
 * sums over decorated rows.
 */
#include "services/reports/ReportRunner.h"

#include "core/Error.h"
#include "data/Statement.h"
#include "data/Transaction.h"

#include <QSet>

namespace qv {

namespace {

// Rows per batch handed to a sink by forEachOf; only the last batch may be shorter.
constexpr qsizetype kChunk = 2000;

// Gives the quoted name used as an alias in the footer's SUM list. An all-ASCII name is
// upper-cased, so spqty becomes "SPQTY"; a name with any character at or above 128 is quoted as
// written.
QString quotedField(const QString& field)
{
    bool ascii = true;
    for (const QChar c : field)
        ascii = ascii && c.unicode() < 128;
    return QLatin1Char('"') + (ascii ? field.toUpper() : field) + QLatin1Char('"');
}

// The engine's refusal of a text longer than its cast (reported as text too long, Invalid) or another
// failure of the statement (Database); not a lost connection. A refused filter fails the wide select again.
bool maybeLongerText(const Error& e)
{
    return e.kind() == Error::Kind::Invalid || e.kind() == Error::Kind::Database;
}

} // namespace

// The connection and the report are held as references and must outlive the runner; the filter is
// moved in and held by value.
ReportRunner::ReportRunner(db::Connection& con, const ReportDefinition& report, ReportFilter filter)
    : m_con(con), m_report(report), m_filter(std::move(filter))
{
}

QList<GridColumn> ReportRunner::columns() const
{
    return m_report.columns(m_filter);
}

ListStatement ReportRunner::rowStatement() const
{
    // A narrowed builder needs the measured widths, so the first call here may run the measuring
    // select. The report's ORDER BY is appended in both branches.
    ListStatement s = m_report.narrowed ? m_report.narrowed(m_filter, textWidths()) : m_report.statement(m_filter);
    s.sql += m_report.orderBy;
    return s;
}

const TextWidths& ReportRunner::textWidths() const
{
    // Measured once per runner: later calls reuse the cache, including those made from totals().
    if (m_widths)
        return *m_widths;
    TextWidths widths;
    if (m_report.textWidths) {
        const ListStatement s = m_report.textWidths(m_filter);
        std::optional<db::Row> row;
        // The row is kept so that totals() can take the footer's sums from it when the measuring
        // select also computes them.
        m_con.transact([&](db::Transaction& t) { row = t.queryOne(s.sql, s.params); }, true);
        m_widthsRow = row;
        // Reads C0, C1, … up to the first missing index. Without a row, or for a report without
        // textWidths, the list stays empty, and narrowText then leaves every expression uncast.
        for (int i = 0; row && row->has(QStringLiteral("C%1").arg(i)); ++i) {
            // A character set may count a character as up to three bytes against the declared length.
            const db::Value chars = row->value(QStringLiteral("C%1").arg(i));
            const db::Value bytes = row->value(QStringLiteral("O%1").arg(i));
            const qint64 c = chars.isNull() ? 0 : chars.toInteger();
            // Octets become characters rounded up, e.g. 7 bytes give (7 + 2) / 3 = 3. The larger
            // count is clamped to 1..10921, so a column whose values are all null still gets width
            // 1.
            const qint64 b = bytes.isNull() ? 0 : (bytes.toInteger() + 2) / 3;
            widths << int(std::clamp<qint64>(std::max(c, b), 1, 32765 / 3));
        }
    }
    m_widths = widths;
    return *m_widths;
}

ListStatement ReportRunner::pageStatement(qint64 skip, qint64 first) const
{
    // A report's own page builder overrides everything below.
    if (m_report.page)
        return m_report.page(m_filter, skip, first);
    // Without keyed tables or an order, and for narrowed selects, the whole row select is paged as
    // it stands.
    if (m_report.keyedTables.isEmpty() || m_report.orderBy.isEmpty() || m_report.narrowed) {
        const ListStatement s = rowStatement();
        return {db::pagedSql(s.sql, skip, first), s.params};
    }
    // SELECT <columns> FROM <joined tables> WHERE …: the columns are read back for the page's rows only.
    const ListStatement rows = m_report.statement(m_filter);
    const qsizetype from = rows.sql.indexOf(QLatin1String(" FROM "));
    if (!rows.sql.startsWith(QLatin1String("SELECT ")) || from < 0)
        throw Error(QStringLiteral("keyed page needs a plain select: ") + m_report.name);
    // The 7 characters skipped are "SELECT "; the column list up to the first " FROM " is reused
    // by the outer select.
    const QString columns = rows.sql.mid(7, from - 7);
    const QString body = rows.sql.mid(from);
    QString order = m_report.orderBy.trimmed();
    // Strips the keyword, so " ORDER BY b.CKNAME, b.SPCODE" yields the keys b.CKNAME and b.SPCODE.
    order.remove(0, QStringLiteral("ORDER BY").size());
    const QStringList orderKeys = order.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList inner, outerOrder, joins;
    // Each keyed table puts its record key into the inner select as K_<alias>, and the outer
    // select joins the table back on it. Only keys are sorted and cut to the page; the wide
    // columns are then read for those rows alone.
    for (const auto& [alias, table] : m_report.keyedTables) {
        inner << QStringLiteral("%1.RDB$DB_KEY AS K_%1").arg(alias);
        joins << QStringLiteral("JOIN %1 %2 ON %2.RDB$DB_KEY = K.K_%2").arg(table, alias);
    }
    QStringList innerOrder;
    // The order values travel out as O_0, O_1, … so that the outer select sorts the joined rows
    // the same way the inner select cut the page.
    for (int i = 0; i < orderKeys.size(); ++i) {
        inner << QStringLiteral("%1 AS O_%2").arg(orderKeys.at(i).trimmed()).arg(i);
        innerOrder << orderKeys.at(i).trimmed();
        outerOrder << QStringLiteral("K.O_%1").arg(i);
    }
    // The last table's record key breaks ties, so that pages join up.
    const QString last = m_report.keyedTables.last().first;
    innerOrder << QStringLiteral("%1.RDB$DB_KEY").arg(last);
    outerOrder << QStringLiteral("K.K_%1").arg(last);
    const QString keys = db::pagedSql(QStringLiteral("SELECT %1%2 ORDER BY %3")
                                          .arg(inner.join(QStringLiteral(", ")), body, innerOrder.join(QStringLiteral(", "))),
                                      skip, first);
    // The result is SELECT <columns> FROM (<paged key select>) K JOIN … ORDER BY K.O_0, …,
    // K.K_<last>. The outer parts add no markers, so the row select's params serve unchanged.
    return {QStringLiteral("SELECT %1 FROM (%2) K %3 ORDER BY %4")
                .arg(columns, keys, joins.join(QLatin1Char(' ')), outerOrder.join(QStringLiteral(", "))),
            rows.params};
}

ListStatement ReportRunner::totalsStatement() const
{
    if (m_report.totals)
        return m_report.totals(m_filter);
    QStringList sums;
    // For a decorated report SPMONEY is kept out of the SQL sums; totals() then sums it in C++,
    // because it is missing from the aggregate row.
    for (const GridColumn& c : columns())
        if (c.footerSum && !(m_report.decorate && c.field.compare(QStringLiteral("SPMONEY"), Qt::CaseInsensitive) == 0))
            sums << QStringLiteral("SUM(R.%1) AS %1").arg(quotedField(c.field));
    // No footer column: an empty statement, which totals() skips.
    if (sums.isEmpty())
        return {};
    ListStatement body = m_report.statement(m_filter);
    // The unordered row select becomes derived table R, so the sums cover exactly the filtered
    // rows, e.g. SELECT SUM(R."SPQTY") AS "SPQTY" FROM (SELECT …) R.
    return {QStringLiteral("SELECT %1 FROM (%2) R").arg(sums.join(QStringLiteral(", ")), body.sql), body.params};
}

PagedQuery::Page ReportRunner::page(int pageIndex, int pageSize) const
{
    if (pageSize < 1)
        throw Error(QStringLiteral("每页行数必须大于0。"), Error::Kind::Invalid);
    if (pageIndex < 0)
        throw Error(QStringLiteral("页码不能小于0。"), Error::Kind::Invalid);
    // Skip is computed in 64 bits: page 3 at 50 rows skips 150 and asks for 50.
    const ListStatement s = pageStatement(qint64(pageIndex) * pageSize, pageSize);
    PagedQuery::Page page;
    try {
        m_con.transact([&](db::Transaction& t) { page.rows = t.query(s.sql, s.params); }, true);
    } catch (const Error& e) {
        // Only narrowed reports retry, and only after an Invalid or Database error; everything
        // else is rethrown.
        if (!m_report.narrowed || !maybeLongerText(e))
            throw;
        // A text saved longer since its width was measured: the select at the declared widths.
        const ListStatement wide = wideRowStatement();
        // The wide select is paged plainly, without the keyed form.
        const QString sql = db::pagedSql(wide.sql, qint64(pageIndex) * pageSize, pageSize);
        m_con.transact([&](db::Transaction& t) { page.rows = t.query(sql, wide.params); }, true);
    }
    // A short page, e.g. 30 rows for pageSize 50, tells the caller that no rows follow.
    page.full = page.rows.size() >= pageSize;
    // Decoration happens after the count and sees only this page's rows.
    if (m_report.decorate)
        page.rows = m_report.decorate(std::move(page.rows));
    return page;
}

ReportTotals ReportRunner::totals() const
{
    ReportTotals totals;
    const QList<GridColumn> cols = columns();
    // The pass that measures the grouped texts may carry the footer's sums over the same lines.
    if (m_report.textWidths) {
        // Runs or reuses the measuring select. Its sums are used only when every footer column has
        // a field of the same name in that row.
        textWidths();
        bool carried = m_widthsRow.has_value();
        for (const GridColumn& c : cols)
            carried = carried && (!c.footerSum || m_widthsRow->has(c.field));
        if (carried) {
            for (const GridColumn& c : cols)
                if (c.footerSum) {
                    const db::Value& v = m_widthsRow->value(c.field);
                    totals.sums.insert(c.field.toUpper(), v.isNull() ? std::optional<Decimal>() : v.toDecimal());
                }
            return totals;
        }
    }
    const ListStatement s = totalsStatement();
    // A footer select that the engine cannot compute (a product beyond its exact range) leaves every footer
    // column to the narrow select of decoratedTotals, summed in C++.
    bool computedAll = false;
    if (!s.sql.isEmpty()) {
        std::optional<db::Row> row;
        try {
            m_con.transact([&](db::Transaction& t) { row = t.queryOne(s.sql, s.params); }, true);
        } catch (const Error& e) {
            // Only a decorated report that has a decoratedTotals select tolerates the failure, and
            // only a Database error.
            if (!m_report.decorate || !m_report.decoratedTotals || e.kind() != Error::Kind::Database)
                throw;
            computedAll = true;
            row.reset();
        }
        for (const GridColumn& c : cols) {
            // A footer column missing from the row is left for the C++ pass below.
            if (!c.footerSum || !row || !row->has(c.field))
                continue;
            const db::Value& v = row->value(c.field);
            totals.sums.insert(c.field.toUpper(), v.isNull() ? std::optional<Decimal>() : v.toDecimal());
        }
    }
    if (m_report.decorate) {
        // Computed columns are summed over every row as the rows show them.
        QList<GridColumn> computed;
        // Takes the footer columns the SQL did not give, all of them after a failure, e.g. SPMONEY
        // added by the stock view's decorator.
        for (const GridColumn& c : cols)
            if (c.footerSum && (computedAll || !totals.sums.contains(c.field.toUpper())))
                computed << c;
        if (!computed.isEmpty()) {
            ReportTotals more;
            const ListStatement source = m_report.decoratedTotals ? m_report.decoratedTotals(m_filter) : rowStatement();
            forEachOf(source, [&](const db::Rows& batch) {
                const ReportTotals part = sumRows(computed, batch);
                // Merges batch sums. The first batch sets the value, two values add, and an empty
                // running sum takes the batch's value. An empty batch sum, from an overflow in
                // sumRows, leaves the running sum as it was.
                for (const GridColumn& c : computed) {
                    const QString key = c.field.toUpper();
                    if (!more.sums.contains(key))
                        more.sums.insert(key, part.sums.value(key));
                    else if (more.sums.value(key) && part.sums.value(key))
                        more.sums[key] = *more.sums.value(key) + *part.sums.value(key);
                    else if (part.sums.value(key))
                        more.sums[key] = part.sums.value(key);
                }
                return true;
            });
            // The C++ sums replace any SQL sums of the same key.
            for (auto it = more.sums.cbegin(); it != more.sums.cend(); ++it)
                totals.sums.insert(it.key(), it.value());
        }
    }
    return totals;
}

void ReportRunner::forEach(const std::function<bool(const db::Rows&)>& sink) const
{
    if (!m_report.narrowed) {
        forEachOf(rowStatement(), sink);
        return;
    }
    // Once any batch has reached the sink, a retry would hand it rows twice, so later errors are
    // rethrown.
    bool delivered = false;
    try {
        forEachOf(rowStatement(), [&](const db::Rows& batch) {
            delivered = true;
            return sink(batch);
        });
    } catch (const Error& e) {
        // A text saved longer since its width was measured fails the grouping before its first row.
        if (delivered || !maybeLongerText(e))
            throw;
        forEachOf(wideRowStatement(), sink);
    }
}

ListStatement ReportRunner::wideRowStatement() const
{
    ListStatement s = m_report.statement(m_filter);
    s.sql += m_report.orderBy;
    return s;
}

void ReportRunner::forEachOf(const ListStatement& s, const std::function<bool(const db::Rows&)>& sink) const
{
    // One read-only transaction keeps the cursor open for all the batches.
    m_con.transact(
        [&](db::Transaction& t) {
            db::Statement statement(t, s.sql);
            db::Cursor cursor = statement.open(s.params);
            db::Rows batch;
            bool more = true;
            while (more) {
                more = cursor.next();
                if (more)
                    batch.append(cursor.row());
                // 4500 rows give batches of 2000, 2000 and 500; no rows give no call at all.
                if (batch.size() == kChunk || (!more && !batch.isEmpty())) {
                    if (m_report.decorate)
                        batch = m_report.decorate(std::move(batch));
                    // A false from the sink leaves the loop, and the cursor is still closed below.
                    if (!sink(batch))
                        break;
                    batch.clear();
                }
            }
            cursor.close();
        },
        true);
}

db::Rows ReportRunner::all(const std::function<bool(qint64)>& progress) const
{
    db::Rows rows;
    forEach([&](const db::Rows& batch) {
        rows += batch;
        // Without a progress callback reading never stops early; with one, it gets the running row
        // count after each batch.
        return !progress || progress(rows.size());
    });
    return rows;
}

// Sums each footer column on its own. Null or missing fields are skipped, and a column without
// values gets an empty sum. An Error thrown while converting or adding ends that column with an
// empty sum instead of failing the rest.
ReportTotals ReportRunner::sumRows(const QList<GridColumn>& columns, const db::Rows& rows)
{
    ReportTotals totals;
    for (const GridColumn& c : columns) {
        if (!c.footerSum)
            continue;
        std::optional<Decimal> sum;
        bool overflow = false;
        QSet<QString> seen;
        for (const db::Row& row : rows) {
            const int i = row.indexOf(c.field);
            if (i < 0 || row.at(i).isNull())
                continue;
            // Rows that agree on every field of sumOncePer add the column only once, with the
            // first such row's value. The parts are joined with the 0x1f separator, and a missing
            // field counts as empty text.
            if (!c.sumOncePer.isEmpty()) {
                QString key;
                for (const QString& f : c.sumOncePer)
                    key += (row.has(f) ? row.value(f).toText() : QString()) + QChar(0x1f);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
            }
            try {
                sum = sum.value_or(Decimal()) + row.at(i).toDecimal();
            } catch (const Error&) {
                overflow = true;
                break;
            }
        }
        totals.sums.insert(c.field.toUpper(), overflow ? std::nullopt : sum);
    }
    return totals;
}

} // namespace qv

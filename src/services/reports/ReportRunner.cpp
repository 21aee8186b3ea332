#include "services/reports/ReportRunner.h"

#include "data/Statement.h"
#include "data/Transaction.h"

namespace qv {

namespace {

constexpr qsizetype kChunk = 2000;

QString quotedField(const QString& field)
{
    bool ascii = true;
    for (const QChar c : field)
        ascii = ascii && c.unicode() < 128;
    return QLatin1Char('"') + (ascii ? field.toUpper() : field) + QLatin1Char('"');
}

} // namespace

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
    ListStatement s = m_report.statement(m_filter);
    s.sql += m_report.orderBy;
    return s;
}

ListStatement ReportRunner::totalsStatement() const
{
    QStringList sums;
    for (const GridColumn& c : columns())
        if (c.footerSum && !(m_report.decorate && c.field.compare(QStringLiteral("SPMONEY"), Qt::CaseInsensitive) == 0))
            sums << QStringLiteral("SUM(R.%1) AS %1").arg(quotedField(c.field));
    if (sums.isEmpty())
        return {};
    ListStatement body = m_report.statement(m_filter);
    return {QStringLiteral("SELECT %1 FROM (%2) R").arg(sums.join(QStringLiteral(", ")), body.sql), body.params};
}

PagedQuery::Page ReportRunner::page(int pageIndex, int pageSize) const
{
    const ListStatement s = rowStatement();
    PagedQuery query(m_con, s.sql, s.params, pageSize);
    query.setPageIndex(pageIndex);
    PagedQuery::Page page = query.fetch();
    if (m_report.decorate)
        page.rows = m_report.decorate(std::move(page.rows));
    return page;
}

ReportTotals ReportRunner::totals() const
{
    ReportTotals totals;
    const ListStatement s = totalsStatement();
    const QList<GridColumn> cols = columns();
    if (!s.sql.isEmpty()) {
        std::optional<db::Row> row;
        m_con.transact([&](db::Transaction& t) { row = t.queryOne(s.sql, s.params); }, true);
        for (const GridColumn& c : cols) {
            if (!c.footerSum || !row || !row->has(c.field))
                continue;
            const db::Value& v = row->value(c.field);
            totals.sums.insert(c.field.toUpper(), v.isNull() ? std::optional<Decimal>() : v.toDecimal());
        }
    }
    if (m_report.decorate) {
        // Computed columns are summed over every row as the rows show them.
        QList<GridColumn> computed;
        for (const GridColumn& c : cols)
            if (c.footerSum && !totals.sums.contains(c.field.toUpper()))
                computed << c;
        if (!computed.isEmpty()) {
            ReportTotals more;
            forEach([&](const db::Rows& batch) {
                const ReportTotals part = sumRows(computed, batch);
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
            for (auto it = more.sums.cbegin(); it != more.sums.cend(); ++it)
                totals.sums.insert(it.key(), it.value());
        }
    }
    return totals;
}

void ReportRunner::forEach(const std::function<bool(const db::Rows&)>& sink) const
{
    const ListStatement s = rowStatement();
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
                if (batch.size() == kChunk || (!more && !batch.isEmpty())) {
                    if (m_report.decorate)
                        batch = m_report.decorate(std::move(batch));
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
        return !progress || progress(rows.size());
    });
    return rows;
}

ReportTotals ReportRunner::sumRows(const QList<GridColumn>& columns, const db::Rows& rows)
{
    ReportTotals totals;
    for (const GridColumn& c : columns) {
        if (!c.footerSum)
            continue;
        std::optional<Decimal> sum;
        bool overflow = false;
        for (const db::Row& row : rows) {
            const int i = row.indexOf(c.field);
            if (i < 0 || row.at(i).isNull())
                continue;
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

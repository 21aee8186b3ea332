/*
 * Builds the SQL pieces and the metadata the report definitions share. The add* helpers append "
 * AND …" conditions and their parameters to a ListStatement the caller has started, so its text
 * must already end inside a WHERE clause such as "WHERE 1 = 1". The factory functions return the
 * ReportFilterSpec and GridColumn values that many reports repeat. The remaining helpers rewrite
 * or wrap whole selects: dropping a GROUP BY for a footer, measuring text widths, casting to those
 * widths and making a derived table a record of its own.
 */
#include "services/reports/ReportSql.h"

#include "core/Error.h"
#include "services/query/LikePattern.h"

namespace qv {

void ReportSql::addFilters(const QList<ReportFilterSpec>& specs, const ReportFilter& filter, ListStatement& s)
{
    // Specs are visited in list order, so the params follow the markers in that same order.
    for (const ReportFilterSpec& spec : specs) {
        const std::optional<QString> value = filter.value(spec.field, spec.trimmed);
        if (!value)
            continue;
        // Compares with a literal and adds no parameter: " 未审核 " gives = FALSE, while "已审核" and
        // any other text give = TRUE.
        if (spec.field == ReportField::Audit) {
            // Text that is not "未审核" counts as audited.
            s.sql += QStringLiteral(" AND %1 = %2")
                         .arg(spec.column, value->trimmed() == QStringLiteral("未审核") ? QStringLiteral("FALSE")
                                                                                     : QStringLiteral("TRUE"));
            continue;
        }
        if (spec.field == ReportField::Class) {
            bool ok = false;
            // " 12 " becomes 12; "abc" or "12a" is refused as Invalid.
            const qint64 id = value->trimmed().toLongLong(&ok);
            if (!ok)
                throw Error(QStringLiteral("商品类别无效：") + *value, Error::Kind::Invalid);
            s.sql += QStringLiteral(" AND %1 = ?").arg(spec.column);
            s.params << id;
            continue;
        }
        // Every other field compares for equality, using the marker and the checked value that
        // LikePattern supplies.
        s.sql += QStringLiteral(" AND %1 = ").arg(spec.column) + LikePattern::kParameter;
        s.params << LikePattern::checked(*value);
    }
}

void ReportSql::addState(const QString& column, AuditState state, ListStatement& s)
{
    // AuditState::All adds no condition.
    if (state == AuditState::Audited)
        s.sql += QStringLiteral(" AND %1 = TRUE").arg(column);
    else if (state == AuditState::Unaudited)
        s.sql += QStringLiteral(" AND %1 = FALSE").arg(column);
}

void ReportSql::addRange(const ReportFilter& filter, db::Params& params)
{
    // Both dates must be valid. Equal dates are accepted, since only from > to is refused. The
    // params are pushed as from, then to, so the caller's SQL must list its two markers in that
    // order.
    if (!filter.from.isValid() || !filter.to.isValid())
        throw Error(QStringLiteral("请选择开始日期和结束日期。"), Error::Kind::Invalid);
    if (filter.from > filter.to)
        throw Error(QStringLiteral("开始日期不能晚于结束日期。"), Error::Kind::Invalid);
    params << filter.from << filter.to;
}

QList<ReportFilterSpec> ReportSql::productFilters(const QString& prefix, bool fixedCaptions)
{
    struct P
    {
        ReportField field;
        const char* column;
        const char* check;
        const char* combo;
        const char* caption;
        const char* fixedCaption;
    };
    // Each row gives the field, the column compared after `prefix`, the check and combo names, and
    // the caption used without and with fixedCaptions.
    static const P products[] = {
        {ReportField::Code, "SPCODE", "btnSpCode", "cbbSpCode", "商品编码", "货品编码"},
        {ReportField::Name, "SPNAME", "btnSpName", "cbbSpName", "商品名称", "货品名称"},
        {ReportField::Spec, "SPKG", "btnSpKg", "cbbkg", "规格型号", "货品规格"},
        {ReportField::Brand, "SPPINPAI", "btnPinPai", "cbbPinPai", "品牌名称", "品牌名称"},
        {ReportField::Color, "SPCOLOR", "btnColor", "cbbColor", "商品颜色", "颜色名称"},
        {ReportField::Barcode, "SPSN", "btnSn", "cbbSn", "条形码", "条形码"},
    };
    QList<ReportFilterSpec> out;
    for (const P& p : products) {
        // With fixedCaptions the second caption is used and the table entry stays empty; otherwise
        // ZLSPINFO is named. The unprefixed column goes in as well, e.g. prefix "b." compares
        // b.SPCODE and keeps SPCODE bare.
        ReportFilterSpec spec{p.field,
                              prefix + QString::fromLatin1(p.column),
                              true,
                              QString::fromLatin1(p.check),
                              QString::fromLatin1(p.combo),
                              QString::fromUtf8(fixedCaptions ? p.fixedCaption : p.caption),
                              fixedCaptions ? QString() : QStringLiteral("ZLSPINFO"),
                              QString::fromLatin1(p.column),
                              QString()};
        out << spec;
    }
    return out;
}

ReportFilterSpec ReportSql::classFilter()
{
    // Compares c.CLASSID with a single id, so classes below it are not matched.
    return {ReportField::Class, QStringLiteral("c.CLASSID"), true, QStringLiteral("btnClass"),
            QStringLiteral("cbbClass"), QStringLiteral("商品类别"), QString(), QString(), QString()};
}

ReportFilterSpec ReportSql::warehouseFilter(const QString& column, ReportField field, const QString& checkName,
                                            const QString& comboName, const QString& caption)
{
    return {field, column, false, checkName, comboName, caption, QString(), QString(), QString()};
}

ReportFilterSpec ReportSql::employeeFilter(const QString& column, const QString& table, const QString& flag)
{
    return {ReportField::Employee, column, false, QStringLiteral("btnMan"), QStringLiteral("cbbMan"),
            QStringLiteral("经手人"), table, QStringLiteral("BILLMAN"), flag};
}

ReportFilterSpec ReportSql::partnerFilter(const QString& column, const QString& table, const QString& flag)
{
    return {ReportField::Partner, column, false, QStringLiteral("btnUnit"), QStringLiteral("cbbUnit"),
            QStringLiteral("单位名称"), table, QStringLiteral("CUSNAME"), flag};
}

ReportFilterSpec ReportSql::auditFilter()
{
    // Compares a.ISSH, so the report's select needs its bill table aliased as a.
    return {ReportField::Audit, QStringLiteral("a.ISSH"), true, QStringLiteral("btnSh"), QStringLiteral("cbbSh"),
            QStringLiteral("审核状态"), QString(), QString(), QString()};
}

ListStatement ReportSql::ungrouped(const ListStatement& grouped, const QString& sums)
{
    // Keeps the text from the first " FROM " up to the last " GROUP BY ", dropping the select
    // list, the grouping and anything after it. E.g. "SELECT x, SUM(q) FROM t WHERE c GROUP BY x"
    // with "SUM(q) AS Q" gives "SELECT SUM(q) AS Q FROM t WHERE c".
    const qsizetype from = grouped.sql.indexOf(QLatin1String(" FROM "));
    const qsizetype group = grouped.sql.lastIndexOf(QLatin1String(" GROUP BY "));
    // A select without GROUP BY gives -1, which is less than `from`, so it is refused as well.
    if (!grouped.sql.startsWith(QLatin1String("SELECT ")) || from < 0 || group < from)
        throw Error(QStringLiteral("not a grouped select: ") + grouped.sql, Error::Kind::Invalid);
    return {QStringLiteral("SELECT ") + sums + grouped.sql.mid(from, group - from), grouped.params};
}

ListStatement ReportSql::textWidths(const QStringList& texts, const ListStatement& body)
{
    QStringList columns;
    // For texts {a.X, b.Y} this gives C0/O0 for a.X and C1/O1 for b.Y, the names ReportRunner
    // reads back. body.sql is appended right after the columns, so it must begin with " FROM".
    for (int i = 0; i < texts.size(); ++i)
        columns << QStringLiteral("MAX(CHAR_LENGTH(%1)) AS C%2, MAX(OCTET_LENGTH(%1)) AS O%2").arg(texts.at(i)).arg(i);
    return {QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + body.sql, body.params};
}

QString ReportSql::narrowText(const QString& expression, const TextWidths& widths, int i)
{
    // Indices past the measured widths, and all indices when nothing was measured, leave the
    // expression uncast.
    if (i >= widths.size())
        return expression;
    return QStringLiteral("CAST(%1 AS VARCHAR(%2))").arg(expression).arg(widths.at(i));
}

QString ReportSql::ownRecord(const QString& select, int columns)
{
    QStringList nulls;
    // One NULL per column keeps both branches of the UNION ALL the same width; WHERE 1 = 0 means
    // the second branch adds no row.
    for (int i = 0; i < columns; ++i)
        nulls << QStringLiteral("NULL");
    return select + QStringLiteral(" UNION ALL SELECT %1 FROM RDB$DATABASE WHERE 1 = 0").arg(nulls.join(QStringLiteral(", ")));
}

GridColumn ReportSql::column(const char* field, const QString& caption, GridColumn::Kind kind, bool footer, int width)
{
    // The defaults are a text column without a footer, 100 wide.
    GridColumn c = GridColumn::of(field, caption, kind, width);
    c.footerSum = footer;
    return c;
}

} // namespace qv

/*
 * Maps caller text to a table or column name of the account-set schema, trimming it first and
 * returning the schema's own spelling, or throwing Invalid when the schema has no such name.
 */
#include "services/query/SchemaNames.h"

#include "core/Error.h"
#include "data/Schema.h"

namespace qv {

QString SchemaNames::table(const QString& name)
{
    const db::TableDef* t = db::Schema::accountSetTable(name.trimmed());
    if (!t)
        throw Error(QStringLiteral("未知的数据表：%1").arg(name), Error::Kind::Invalid);
    return t->name;
}

QString SchemaNames::column(const QString& tableName, const QString& name)
{
    const db::TableDef* t = db::Schema::accountSetTable(tableName.trimmed());
    // An unknown table skips the column lookup, so both cases end in the same column error.
    const db::ColumnDef* c = t ? t->column(name.trimmed()) : nullptr;
    if (!c)
        throw Error(QStringLiteral("未知的数据列：%1.%2").arg(tableName, name), Error::Kind::Invalid);
    return c->name;
}

} // namespace qv

#pragma once

#include <QString>

namespace qv {

// Table and column names used in SQL text must be the program's own: these checks refuse any name that
// is not part of the account-set schema, so that no outside text can reach a statement as an identifier.
class SchemaNames
{
public:
    static QString table(const QString& name);                        // upper-cased, or throws qv::Error
    static QString column(const QString& table, const QString& name); // upper-cased, or throws qv::Error
};

} // namespace qv

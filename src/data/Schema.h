#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qv::db {

class Transaction;

// The program's own definition of its databases: every table, column, key and index. Account sets,
// the template and the registry are created from it; nothing is shipped as a binary file.
struct ColumnDef
{
    enum class Type { Text, Decimal, Integer, Boolean, Date, Blob, Identity };
    QString name;
    Type type;
    int length = 0; // characters, for Text

    QString sqlType() const;         // as written in CREATE TABLE
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList uniqueKeys; // each entry: comma-separated column list
    QStringList indexes;    // each entry: comma-separated column list

    const ColumnDef* column(const QString& name) const;
    QString createSql() const;
    QStringList constraintAndIndexSql() const;
};

// An object of a database other than a table: code stored in it (a trigger of any kind, a procedure, a
// function, a package, a blob filter), a view or an external table, with the DDL that makes it.
struct SchemaObjectDef
{
    enum class Kind { Trigger, Procedure, Function, Package, Filter, View, ExternalTable };
    Kind kind;
    QString name;
    QString sql;
};

class Schema
{
public:
    // Every table of an account set, in creation order.
    static const QList<TableDef>& accountSetTables();
    // The registry of account sets; the cloud variant adds the owning customer and the customer table.
    static QList<TableDef> registryTables(bool cloud);
    static const TableDef* accountSetTable(const QString& name);
    // Every object of an account set beside its tables, made after them. None so far: an account set
    // holds no code. A restored file must hold exactly these (AccountSetCheck).
    static const QList<SchemaObjectDef>& accountSetObjects();
    // The DDL of a new account set: its tables with their keys and indexes, then its other objects.
    static QStringList accountSetDdl();

    // Runs the DDL of `tables` on an empty database (one transaction per statement; DDL must be committed
    // before the next statement can use the new objects).
    static QStringList ddl(const QList<TableDef>& tables);
};

} // namespace qv::db

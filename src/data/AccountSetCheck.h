#pragma once

#include "data/Schema.h"

#include <QList>
#include <QStringList>

namespace qv::db {

class Connection;

// Compares what a database holds besides its data with what the schema makes of an account set: the
// account set tables must be there as ordinary tables, and the code stored in the file (triggers of every
// kind, procedures, functions, packages, blob filters), its views and external tables must be exactly the
// schema's own. A file from outside is read this way through an attachment with database triggers off
// (ConnectionParams::noDatabaseTriggers), so that nothing of it runs before it is judged.
//
// Objects the engine itself keeps (system flag 1) are not compared. Ordinary tables beyond the schema's
// are accepted: they run nothing, and an administrator may have made one with the SQL console.
class AccountSetCheck
{
public:
    struct Findings
    {
        QStringList missingTables;         // schema tables the file lacks (or holds as a view)
        QList<SchemaObjectDef> unexpected; // in the file, not made by the schema
        QList<SchemaObjectDef> missing;    // made by the schema, not in the file
        bool passed() const { return missingTables.isEmpty() && unexpected.isEmpty() && missing.isEmpty(); }
        // The findings in the user's words: one short sentence, empty when the check passed.
        QString describe() const;
    };

    static Findings inspect(Connection& con);
    // The non-table objects of the database (kind and name; no DDL), in a stable order.
    static QList<SchemaObjectDef> objectsOf(Connection& con);
    static QString kindName(SchemaObjectDef::Kind kind); // "触发器", "存储过程" …
};

} // namespace qv::db

#pragma once

#include "services/import/BaseDataImport.h"

#include <QString>

namespace qv {

namespace db {
class Connection;
}

// Writes every product, partner or employee to an .xlsx workbook that the import takes back unchanged:
// one column per worksheet field of the import, headed by the field's caption, rows ordered by code.
// Codes and other texts are text cells, prices and quantities numbers, dates "yyyy-MM-dd" text. The class
// and the state are chosen once per import and are not columns.
class BaseDataExport
{
public:
    explicit BaseDataExport(db::Connection& con) : m_con(con) {}
    // Returns the number of rows written; throws qv::Error when there is nothing to write or the file
    // cannot be written.
    int writeWorkbook(ImportKind kind, const QString& fileName);

private:
    db::Connection& m_con;
};

} // namespace qv

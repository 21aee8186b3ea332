/*
 * Reads every row of one import kind's table and hands it to the spreadsheet writer as an
 * ExportTable. The import's own field table fixes the columns, their order, their headers and how
 * each value is converted, so the workbook's columns line up with the import's column fields.
 */
#include "services/export/BaseDataExport.h"

#include "core/Error.h"
#include "data/Connection.h"
#include "data/Transaction.h"
#include "services/export/SpreadsheetExport.h"

namespace qv {

int BaseDataExport::writeWorkbook(ImportKind kind, const QString& fileName)
{
    QList<const ImportField*> columns;
    QStringList names;
    ExportTable table;
    for (const ImportField& f : BaseDataImport::fields(kind)) {
        if (f.source != ImportField::Source::Column)
            continue;
        columns << &f;
        names << f.column;
        table.headers << f.label;
    }
    // Every kind lists the code as its first column field, so ordering by names.first() sorts the
    // rows by code.
    table.title = BaseDataImport::tableName(kind);
    // Column names come from the import's own field table, never from input.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                            .arg(names.join(QStringLiteral(", ")), BaseDataImport::tableName(kind), names.first());
    // The read-only transaction is committed before the workbook is written, so the database is
    // not held while the file is saved.
    db::Transaction tra(m_con, db::Transaction::Mode::ReadOnly);
    const db::Rows rows = tra.query(sql);
    table.rows.reserve(rows.size());
    for (const db::Row& r : rows) {
        QList<QVariant> out;
        out.reserve(columns.size());
        for (const ImportField* f : columns) {
            switch (f->type) {
            case ImportField::Type::Text:
                // A QString goes to the writer's text branch, so a code such as 00123 stays a text
                // cell and keeps its leading zeros.
                out << QVariant(r.text(f->column));
                break;
            case ImportField::Type::Price:
            case ImportField::Type::Quantity:
                out << QVariant::fromValue(r.decimal(f->column));
                break;
            case ImportField::Type::Date:
                // A null date becomes an invalid QVariant, which the writer leaves as an empty
                // cell.
                out << (r.isNull(f->column) ? QVariant() : QVariant(r.date(f->column).toString(QStringLiteral("yyyy-MM-dd"))));
                break;
            }
        }
        table.rows << out;
    }
    tra.commit();
    QString error;
    // An empty table fails here too, which is how "nothing to write" reaches the caller as an Io
    // error.
    if (!SpreadsheetExport::exportXlsx(table, fileName, &error))
        throw Error(error, Error::Kind::Io);
    return int(table.rows.size());
}

} // namespace qv

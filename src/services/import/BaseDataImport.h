#pragma once

#include "core/Error.h"
#include "services/import/SheetTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qv {

namespace db {
class Connection;
}

enum class ImportKind { Products, Partners, Employees };

// One target field of an import: what feeds it and which column of the base table it fills.
struct ImportField
{
    enum class Source { Column, Class, State, Sex };
    enum class Type { Text, Price, Quantity, Date };

    QString key;     // command-line name: "code", "name", "in-price" …
    QString label;   // caption of the window: "商品编码" …
    QString control; // drop-down of the window: "cbbSpCode" …
    QString column;  // base-table column: "SPCODE" …
    Source source = Source::Column;
    Type type = Type::Text;
    bool required = false;
    QString missingMessage; // warning when a required choice is not made
};

// What the user chose in step two: the worksheet column of each column field (by field key; absent or
// blank: not mapped), the class reference text ("ID)name"), the state and (employees) the sex item.
struct ImportChoices
{
    QHash<QString, QString> columns;
    QString classText;
    QString state;
    QString sex;
    // An empty code takes the next automatic code ("S00001" …) instead of refusing the worksheet; then the
    // code column need not be mapped either.
    bool autoCode = false;
};

// A refusal of an import with the box it is shown in and the drop-down it concerns (empty: none).
class ImportRefusal : public Error
{
public:
    enum class Box { Warning, Information, Error };
    ImportRefusal(const QString& message, Box box, const QString& fieldKey = {})
        : Error(message, Kind::Invalid), m_box(box), m_field(fieldKey)
    {
    }
    Box box() const { return m_box; }
    const QString& fieldKey() const { return m_field; }

private:
    Box m_box;
    QString m_field;
};

// Inserts the rows of a loaded worksheet into ZLSPINFO, ZLCUSTOM or ZLEMPLOYEE: all rows in one
// transaction or none. The checks run over every row before anything is written (empty codes, empty names,
// numbers, dates, text lengths, characters the database cannot keep, codes repeated in the worksheet);
// codes that already exist are refused by the table's key and reported with the import's duplicate message.
// Every refusal about a cell names its worksheet row and column. It never talks to the user: every
// refusal is an ImportRefusal carrying the box and the text to show.
class BaseDataImport
{
public:
    struct Options
    {
        QString operatorName;
        QString priceFormat = QStringLiteral("0.00"); // PriceSet
        QString countFormat = QStringLiteral("0.00"); // CountSet
        // Called now and then with the number of rows done (the window keeps painting through it).
        std::function<void(int done, int total)> progress;
    };

    static inline const QString kFailed = QStringLiteral("导入资料失败：");

    static const QList<ImportField>& fields(ImportKind kind);
    static const ImportField* field(ImportKind kind, const QString& key);
    static QString tableName(ImportKind kind);
    static QString classTable(ImportKind kind); // "ZlSpClass", "ZlCustomClass", "ZlEmployeeClass"
    static QStringList stateItems(ImportKind kind); // preset first
    static QStringList sexItems();                 // "男姓", "女姓"
    static QString duplicateMessage(ImportKind kind);
    static QString codeEmptyMessage();
    static QString nameEmptyMessage(ImportKind kind);
    static QString doneMessage(int count);
    // The class id of a class reference text ("12)家电" → 12); nullopt when it has none.
    static std::optional<qint64> classIdOf(const QString& classText);

    // The worksheet column for each column field whose usual header names one of `columns` ("商品名称",
    // "品名", "名称" … for the name): field key → column name. Each column serves one field at most.
    static QHash<QString, QString> matchColumns(ImportKind kind, const QStringList& columns);

    // The step-two checks in the window's order; throws ImportRefusal (Warning, the field's key).
    static void checkChoices(ImportKind kind, const ImportChoices& choices);

    explicit BaseDataImport(db::Connection& con) : m_con(con) {}

    // Checks the choices and every row, then inserts all rows in one transaction. Returns the number of
    // rows stored. Throws ImportRefusal and stores nothing on any failure.
    int run(ImportKind kind, const SheetTable& table, const ImportChoices& choices, const Options& options);

private:
    db::Connection& m_con;
};

} // namespace qv

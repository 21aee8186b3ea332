/*
 * Describes the program's databases in code and turns them into Firebird DDL text. Column lists
 * are written in a compact space-separated form that cols parses into ColumnDefs, and spares
 * appends runs of numbered text columns. The account-set tables are built once into a static list
 * in creation order, while the registry tables are built fresh on each call. ddl emits every
 * CREATE TABLE before any key or index, and each TableDef numbers its own constraint and index
 * names.
 */
#include "data/Schema.h"

#include "core/Error.h"

namespace qv::db {

namespace {

// Compact column lists: "NAME:T1000" text of 1000 characters, ":D" NUMERIC(18,4), ":I" integer,
// ":B" boolean, ":DT" date, ":BL" blob, ":ID" generated integer key.
QList<ColumnDef> cols(const QString& spec)
{
    // An empty or all-space spec gives an empty list.
    QList<ColumnDef> out;
    // Empty items are skipped, so the leading space that spares adds and the trailing space of
    // kLineProduct never make a column.
    for (const QString& item : spec.split(' ', Qt::SkipEmptyParts)) {
        // The name comes before the first colon and the type code after it. An item with no colon
        // gets an empty code, which matches no branch and throws.
        const QString name = item.section(':', 0, 0);
        const QString t = item.section(':', 1, 1);
        ColumnDef c{name, ColumnDef::Type::Text, 0};
        if (t.startsWith('T')) {
            c.type = ColumnDef::Type::Text;
            // "T1000" gives length 1000; digits that do not parse give 0.
            c.length = t.mid(1).toInt();
        } else if (t == QLatin1String("D")) {
            c.type = ColumnDef::Type::Decimal;
        } else if (t == QLatin1String("I")) {
            c.type = ColumnDef::Type::Integer;
        } else if (t == QLatin1String("B")) {
            c.type = ColumnDef::Type::Boolean;
        } else if (t == QLatin1String("DT")) {
            c.type = ColumnDef::Type::Date;
        } else if (t == QLatin1String("BL")) {
            c.type = ColumnDef::Type::Blob;
        } else if (t == QLatin1String("ID")) {
            c.type = ColumnDef::Type::Identity;
        } else {
            // Any unknown code stops the whole table definition from being built.
            throw qv::Error(QStringLiteral("schema: bad column %1").arg(item));
        }
        out.append(c);
    }
    return out;
}

// spares("SPFIELD", 1, 5, 200) gives " SPFIELD1:T200 SPFIELD2:T200 … SPFIELD5:T200". Each item
// begins with a space, so the result can be appended straight after a spec that ends in a column.
QString spares(const QString& prefix, int from, int to, int width)
{
    QString s;
    for (int i = from; i <= to; ++i)
        s += QStringLiteral(" %1%2:T%3").arg(prefix).arg(i).arg(width);
    return s;
}

// The product columns shared by the bill line tables. The trailing space lets the next column be
// concatenated directly after it.
const QString kLineProduct = QStringLiteral(
    "SPCODE:T1000 SPNAME:T1000 SPKG:T1000 SPDW:T1000 SPPINPAI:T1000 SPCOLOR:T1000 SPSN:T1000 ");

// Each table is given as name, columns, unique keys and indexes, in the order the tables are
// created.
QList<TableDef> buildAccountSet()
{
    QList<TableDef> t;
    t << TableDef{QStringLiteral("ZLSPINFO"),
                  cols("SPCODE:T1000 SPNAME:T1000 SPPINPAI:T1000 SPCOLOR:T1000 SPKG:T1000 SPSN:T1000 CLASSID:I "
                       "SPDW:T1000 SPINPRICE:D SPOUTPRICE:D SPNOTE:T1000 INPUTDATE:T1000 LASTDATE:T1000 "
                       "OPERMAN:T1000 SPSTATE:B SPLOW:D SPHI:D IMCODE:T1000" +
                       spares("SPFIELD", 1, 5, 200)),
                  {"SPCODE"},
                  {"CLASSID", "SPSN"}};
    // The class tables key on a generated ID and index PARENTID.
    t << TableDef{QStringLiteral("ZLSPCLASS"), cols("ID:ID PARENTID:I CLASSNAME:T500"), {}, {"PARENTID"}};
    t << TableDef{QStringLiteral("ZLCUSTOM"),
                  cols("CUSCODE:T1000 CUSNAME:T1000 CUSADDR:T1000 CUSPHONE:T1000 CUSEMAIL:T1000 CUSURL:T1000 "
                       "CUSFAX:T1000 CUSNOTE:T1000 CUSBANK:T1000 CUSACCNO:T1000 CUSTAXNO:T1000 CUSSTATE:B "
                       "INPUTDATE:T1000 LASTDATE:T1000 OPERMAN:T1000 YSMONEY:D YFMONEY:D CLASSID:I CUSMAN:T1000 "
                       "IMCODE:T1000" +
                       spares("CUSFIELD", 1, 5, 200)),
                  {"CUSCODE"},
                  {"CLASSID"}};
    t << TableDef{QStringLiteral("ZLCUSTOMCLASS"), cols("ID:ID PARENTID:I CLASSNAME:T500"), {}, {"PARENTID"}};
    t << TableDef{QStringLiteral("ZLEMPLOYEE"),
                  cols("EMPCODE:T1000 EMPNAME:T1000 EMPSEX:T10 EMPPHONE:T1000 EMPADDR:T1000 EMPINDATE:DT "
                       "EMPNOTE:T1000 EMPSTATE:B OPERMAN:T1000 INPUTDATE:T1000 LASTDATE:T1000 CLASSID:I "
                       "IMCODE:T1000"),
                  {"EMPCODE"},
                  {"CLASSID"}};
    t << TableDef{QStringLiteral("ZLEMPLOYEECLASS"), cols("ID:ID PARENTID:I CLASSNAME:T500"), {}, {"PARENTID"}};
    t << TableDef{QStringLiteral("ZLCKINFO"),
                  cols("CKNAME:T500 ADDR:T500 CKMAN:T500 CKPHONE:T500 CKSTATE:B CKNOTE:T500 INPUTDATE:T500 "
                       "LASTDATE:T500 OPERMAN:T500"),
                  {"CKNAME"},
                  {}};
    t << TableDef{QStringLiteral("ZLTYPE"), cols("ID:ID TYPENAME:T1000 TYPE:I"), {}, {"TYPE"}};
    // "BILLTYPE,DDATE" is one composite index, not two. The spare fields here start at FIELD2, and
    // YHMONEY follows them with its own leading space.
    t << TableDef{QStringLiteral("BUSBILL"),
                  cols("BILLCODE:T1000 DDATE:DT BILLMAN:T1000 CUSCODE:T1000 CUSNAME:T1000 CUSADDR:T1000 "
                       "CUSPHONE:T1000 CUSMAN:T1000 DBILLCODE:T1000 BILLMONEY:D BILLQTY:D YSMONEY:D GETEDMONEY:D "
                       "BILLNOTE:T1000 ISSH:B ISPRINT:B OPERMAN:T1000 INPUTDATE:T1000 LASTDATE:T1000 FPCODE:T1000 "
                       "SHMAN:T1000 MONEYTYPE:T1000 SHTYPE:T1000 WLMONEY:D BILLTYPE:T1000 ISOVER:B "
                       "MYBILLCODE:T1000 CARNO:T1000 CKNAME:T200" +
                       spares("FIELD", 2, 5, 200) + " YHMONEY:D"),
                  {"BILLCODE"},
                  {"DDATE", "BILLTYPE,DDATE", "CUSCODE", "CKNAME"}};
    // The line tables have no unique key, since one bill holds many lines; they are reached
    // through BILLCODE and SPCODE indexes.
    t << TableDef{QStringLiteral("BUSBILL_2"),
                  cols("BILLCODE:T1000 " + kLineProduct +
                       "SPPRICE:D SPQTY:D JK:D JKPRICE:D SPMONEY:D SH:I SPNOTE:T1000 SPINPRICE:D SPINMONEY:D" +
                       spares("FIELD", 1, 5, 200)),
                  {},
                  {"BILLCODE", "SPCODE"}};
    t << TableDef{QStringLiteral("DBBILL"),
                  cols("BILLCODE:T50 DDATE:DT BILLMAN:T200 BILLNOTE:T500 ISSH:B ISPRINT:B OPERMAN:T200 "
                       "INPUTDATE:T200 LASTDATE:T200 SHMAN:T200 MYBILLCODE:T200 OUTCK:T200 INCK:T200 BILLMONEY:D "
                       "BILLQTY:D" +
                       spares("FIELD", 2, 5, 200)),
                  {"BILLCODE"},
                  {"DDATE"}};
    t << TableDef{QStringLiteral("DBBILL_2"),
                  cols("BILLCODE:T50 " + kLineProduct + "SPPRICE:D SPQTY:D SPMONEY:D SH:I SPNOTE:T1000" +
                       spares("FIELD", 1, 5, 200)),
                  {},
                  {"BILLCODE", "SPCODE"}};
    t << TableDef{QStringLiteral("PDBILL"),
                  cols("BILLCODE:T50 DDATE:DT BILLMAN:T200 BILLNOTE:T500 ISSH:B ISPRINT:B OPERMAN:T200 "
                       "INPUTDATE:T200 LASTDATE:T200 SHMAN:T200 MYBILLCODE:T200 CKNAME:T200" +
                       spares("FIELD", 2, 5, 200)),
                  {"BILLCODE"},
                  {"DDATE"}};
    t << TableDef{QStringLiteral("PDBILL_2"),
                  cols("BILLCODE:T50 " + kLineProduct + "SPSYSQTY:D SPPDQTY:D SPQTY:D SH:I SPNOTE:T1000" +
                       spares("FIELD", 1, 5, 200)),
                  {},
                  {"BILLCODE", "SPCODE"}};
    // One composite unique key: a product appears once per warehouse.
    t << TableDef{QStringLiteral("STOCKINFO"),
                  cols("CKNAME:T500 SPCODE:T500 SPNAME:T500 SPKG:T500 SPDW:T500 SPSN:T500 SPPINPAI:T500 "
                       "SPCOLOR:T500 SPQTY:D SPPRICE:D"),
                  {"CKNAME,SPCODE"},
                  {"SPCODE"}};
    // USERPASSWORD is wider than a typed password: it holds a salted hash.
    t << TableDef{QStringLiteral("ZLUSERINFO"),
                  cols("USERNAME:T1000 USERPASSWORD:T200 USERNOTE:T1000 USESTATE:I USERWENTI:T1000 "
                       "USERDAAN:T1000 USERCODE:T200"),
                  {"USERCODE"},
                  {}};
    t << TableDef{QStringLiteral("ZLUSERMODULE"),
                  cols("USERCODE:T200 MAINKEY:I UPKEY:I MODULEENNAME:T100 MODULECHNAME:T200 IFFORM:I CANPOP:I"),
                  {"USERCODE,MAINKEY"},
                  {}};
    t << TableDef{QStringLiteral("ZLFUNMODULE"),
                  cols("MAINKEY:I UPKEY:I MODULEENNAME:T100 MODULECHNAME:T200 IFFORM:I"),
                  {"MAINKEY"},
                  {}};
    t << TableDef{QStringLiteral("ZLCOMPANY"),
                  cols("COMPANYNAME:T500 COMPANYADDR:T500 COMPANYPHONE:T500 COMPANYFAX:T500 COMPANYMAN:T500 "
                       "COMPANYEMAIL:T500 COMPANYURL:T500 COMPANYNOTE:T500 COMPANYYB:T500"),
                  {},
                  {}};
    t << TableDef{QStringLiteral("SYSFIELDINFO"),
                  cols("FTABLENAME:T100 FFIELDNAME:T100 SHOWNAME:T200 FLAG:T50"),
                  {},
                  {"FTABLENAME"}};
    t << TableDef{QStringLiteral("REPORTS"),
                  cols("REPORTNAME:T500 ISVISIBLE:B ORDERNO:I TYPE:I REPORTOBJ:BL"),
                  {"REPORTNAME"},
                  {"TYPE"}};
    t << TableDef{QStringLiteral("TABLE_EX2"),
                  cols("FIELD01:ID FIELD02:T500 FIELD03:T500 FIELD04:T500 FIELD05:T500 FIELD06:T500 FIELD07:T500 "
                       "FIELD08:T500 FIELD09:T500 FIELD10:T500"),
                  {},
                  {}};
    return t;
}

} // namespace

// Maps a column type to its SQL spelling. PRIMARY KEY is not part of it; createSql adds that for
// Identity columns.
QString ColumnDef::sqlType() const
{
    switch (type) {
    case Type::Text:
        return QStringLiteral("VARCHAR(%1)").arg(length);
    case Type::Decimal:
        return QStringLiteral("NUMERIC(18,4)");
    case Type::Integer:
        return QStringLiteral("INTEGER");
    case Type::Boolean:
        return QStringLiteral("BOOLEAN");
    case Type::Date:
        return QStringLiteral("DATE");
    case Type::Blob:
        return QStringLiteral("BLOB SUB_TYPE 0");
    case Type::Identity:
        return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY NOT NULL");
    }
    // Reached only for a value outside the enum.
    return {};
}

// Compares without regard to case. The returned pointer points into columns, so it stays valid
// only while this TableDef lives.
const ColumnDef* TableDef::column(const QString& n) const
{
    for (const ColumnDef& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// For ZLSPCLASS this gives "CREATE TABLE ZLSPCLASS (ID INTEGER GENERATED BY DEFAULT AS IDENTITY
// NOT NULL PRIMARY KEY, PARENTID INTEGER, CLASSNAME VARCHAR(500))".
QString TableDef::createSql() const
{
    QStringList parts;
    for (const ColumnDef& c : columns) {
        QString p = c.name + ' ' + c.sqlType();
        if (c.type == ColumnDef::Type::Identity)
            p += QStringLiteral(" PRIMARY KEY");
        parts << p;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

// QString::arg fills every %1 with the table name before %2 and %3 are filled. Unique keys and
// indexes are numbered separately from 1. STOCKINFO, for example, gives "ALTER TABLE STOCKINFO ADD
// CONSTRAINT UQ_STOCKINFO_1 UNIQUE (CKNAME,SPCODE)" and "CREATE INDEX IX_STOCKINFO_1 ON STOCKINFO
// (SPCODE)".
QStringList TableDef::constraintAndIndexSql() const
{
    QStringList out;
    int n = 0;
    for (const QString& k : uniqueKeys)
        out << QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT UQ_%1_%2 UNIQUE (%3)").arg(name).arg(++n).arg(k);
    n = 0;
    for (const QString& k : indexes)
        out << QStringLiteral("CREATE INDEX IX_%1_%2 ON %1 (%3)").arg(name).arg(++n).arg(k);
    return out;
}

const QList<TableDef>& Schema::accountSetTables()
{
    // Parsed on the first call. A bad spec throws from here, and the next call tries again.
    static const QList<TableDef> tables = buildAccountSet();
    return tables;
}

// A linear, case-insensitive search. The pointer refers into the static list, so it never dangles.
const TableDef* Schema::accountSetTable(const QString& name)
{
    for (const TableDef& t : accountSetTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const QList<SchemaObjectDef>& Schema::accountSetObjects()
{
    // An empty static list, so accountSetDdl adds nothing after the tables.
    static const QList<SchemaObjectDef> objects;
    return objects;
}

QStringList Schema::accountSetDdl()
{
    // All table DDL comes first, then each object's SQL in list order.
    QStringList out = ddl(accountSetTables());
    for (const SchemaObjectDef& o : accountSetObjects())
        out << o.sql;
    return out;
}

// Built on every call and returned by value. The cloud variant adds a UID column to MUTILDBTABLE
// and a ZLCUSTOM whose columns differ from the account-set table of that name.
QList<TableDef> Schema::registryTables(bool cloud)
{
    QList<TableDef> t;
    QString spec = QStringLiteral("ID:ID DBNAME:T1000 DBPWD:T1000 DBDATE:DT DBNOTE:T1000");
    if (cloud)
        spec += QStringLiteral(" UID:I");
    t << TableDef{QStringLiteral("MUTILDBTABLE"), cols(spec), {}, {}};
    if (cloud)
        t << TableDef{QStringLiteral("ZLCUSTOM"), cols("IID:ID UKEY:T1000 CUSNAME:T1000 DBUSER:T500"), {"UKEY"}, {}};
    return t;
}

// Only builds the statements. Every CREATE TABLE is emitted before any constraint or index, so
// each table exists before its keys and indexes are added.
QStringList Schema::ddl(const QList<TableDef>& tables)
{
    QStringList out;
    for (const TableDef& t : tables)
        out << t.createSql();
    for (const TableDef& t : tables)
        out << t.constraintAndIndexSql();
    return out;
}

} // namespace qv::db

/*
 * Builds the ReportInput a report is printed from: master and detail rows, plus user and company
 * variables and two script functions. forBill and forRows both pass through forDatasets, which
 * stores the rows before calling setVariables so that RecordCount sees the detail size. The label
 * helpers turn product rows into label rows and repeat each one by its print quantity. markPrinted
 * flags a bill as printed afterwards.
 */
#include "services/printing/PrintData.h"

#include "core/Error.h"
#include "core/SmallToBig.h"
#include "services/bills/BillListQuery.h"
#include "services/session/DataServices.h"
#include "services/session/Session.h"

namespace qv::print {

ReportInput PrintData::forBill(Session& session, BillKind kind, const QString& billCode)
{
    // The code is trimmed for the header lookup, the error messages and the lines alike.
    BillListQuery q(session.connection(), kind);
    const auto header = q.headerRow(billCode.trimmed());
    if (!header)
        throw Error(QStringLiteral("单据 %1 不存在。").arg(billCode.trimmed()), Error::Kind::NotFound);
    // Stock-in and stock-out bills share their table: a code of the other kind is not printed under this
    // kind's title.
    if (BillKindInfo::isBusiness(kind) && header->names().contains(QStringLiteral("BILLTYPE"))) {
        // The check runs only when the header has a BILLTYPE column, and compares it to this
        // kind's code without regard to case. The message names the other kind's title when the
        // type is a known code, and the raw type otherwise.
        const QString type = header->text(QStringLiteral("BILLTYPE")).trimmed();
        const auto other = BillKindInfo::fromCode(type);
        if (type.compare(BillKindInfo::of(kind).code, Qt::CaseInsensitive) != 0)
            throw Error(QStringLiteral("单据 %1 是%2，不是%3。")
                            .arg(billCode.trimmed(), other ? BillKindInfo::of(*other).title : type,
                                 BillKindInfo::of(kind).title),
                        Error::Kind::Invalid);
    }
    return forDatasets(session, {*header}, q.lines(billCode.trimmed()));
}

ReportInput PrintData::forRows(Session& session, const db::Rows& rows)
{
    // The same rows serve as both master and detail.
    return forDatasets(session, rows, rows);
}

ReportInput PrintData::forDatasets(Session& session, const db::Rows& master, const db::Rows& detail)
{
    ReportInput in;
    in.master = master;
    in.detail = detail;
    setVariables(session, in);
    return in;
}

void PrintData::setVariables(Session& session, ReportInput& in, const QDate& begin, const QDate& end)
{
    // Clearing first keeps a repeated call from adding the variables and functions twice.
    in.variables.clear();
    in.functions.clear();
    const QString user = QStringLiteral(" 用户变量");
    // Each group opens with an entry named after the group itself, with an empty value.
    in.addVariable(user, user, QString());
    in.addVariable(user, QStringLiteral("SumRow"), QStringLiteral("10"));
    in.addVariable(user, QStringLiteral("RecordCount"), QString::number(in.detail.size()));
    // An invalid date gives empty text; a valid one is written as yyyy-MM-dd.
    in.addTextVariable(user, QStringLiteral("dBeginDate"),
                       begin.isValid() ? begin.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    in.addTextVariable(user, QStringLiteral("dEndDate"),
                       end.isValid() ? end.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    const QString company = QStringLiteral(" 公司信息");
    in.addVariable(company, company, QString());
    const CompanyInfo& c = session.company();
    in.addTextVariable(company, QStringLiteral("CompanyName"), c.name);
    in.addTextVariable(company, QStringLiteral("CompanyPhone"), c.phone);
    in.addTextVariable(company, QStringLiteral("CompanyFax"), c.fax);
    in.addTextVariable(company, QStringLiteral("CompanyMan"), c.man);
    in.addTextVariable(company, QStringLiteral("CompanyEmail"), c.email);
    in.addTextVariable(company, QStringLiteral("CompanyAddress"), c.addr);
    in.addTextVariable(company, QStringLiteral("CompanyURL"), c.url);
    in.addTextVariable(company, QStringLiteral("ComPanyYB"), c.postcode);
    in.addTextVariable(company, QStringLiteral("CompanyNote"), c.note);

    // The declaration string is passed along with each function; a call with anything other than
    // one argument throws a Parse error.
    in.addFunction(QStringLiteral("SmallToBig"), QStringLiteral("function SmallToBig(dSmall: real): string;"),
                   [](const QList<ReportValue>& args) {
                       if (args.size() != 1)
                           throw Error(QStringLiteral("SmallToBig 需要一个参数"), Error::Kind::Parse);
                       return ReportValue::fromText(smallToBig(args[0].toNumber()));
                   });
    // The lambda keeps a pointer to the session's connection, so GetDepotName must not be called
    // through this ReportInput after that connection is gone.
    db::Connection* con = &session.connection();
    in.addFunction(QStringLiteral("GetDepotName"),
                   QStringLiteral("function GetDepotName(const DepotID: Integer): string;"),
                   [con](const QList<ReportValue>& args) {
                       if (args.size() != 1)
                           throw Error(QStringLiteral("GetDepotName 需要一个参数"), Error::Kind::Parse);
                       return ReportValue::fromText(
                           DataServices(*con).depotName(args[0].toNumber().raw() / Decimal::One));
                   });
}

void PrintData::markPrinted(Session& session, PrintKind kind, const QString& billCode)
{
    // Only print kinds that map to a bill kind, together with a non-blank code, update anything.
    const auto bill = PrintKinds::billKind(kind);
    if (!bill || billCode.trimmed().isEmpty())
        return;
    const QString table = BillKindInfo::of(*bill).headerTable; // the program's own constant
    // The table name is placed into the text because it is an identifier, while the code is bound
    // as a parameter.
    session.connection().exec(QStringLiteral("UPDATE %1 SET ISPRINT=TRUE WHERE BILLCODE=?").arg(table),
                              {billCode.trimmed()});
}

const QStringList& PrintData::labelFields()
{
    // The order here is the order of the values in labelRow; SpPrintQty comes last, and withCount
    // finds it by name.
    static const QStringList fields{QStringLiteral("SpCode"),  QStringLiteral("SpName"),
                                    QStringLiteral("SpKg"),    QStringLiteral("SpPinPai"),
                                    QStringLiteral("SpColor"), QStringLiteral("SpDW"),
                                    QStringLiteral("SpSN"),    QStringLiteral("SpOutPrice"),
                                    QStringLiteral("SpNote"),  QStringLiteral("SpPrintQty")};
    return fields;
}

std::optional<db::Row> PrintData::labelRow(const db::Row& product)
{
    auto text = [&](const char* f) {
        // Product columns are read by their upper-case names; a missing column gives empty text.
        return product.has(QLatin1String(f)) ? product.text(QLatin1String(f)) : QString();
    };
    // A product with a blank SPSN barcode gets no label.
    if (text("SPSN").trimmed().isEmpty())
        return std::nullopt;
    // One names list is made on first use and shared by every label row.
    static const auto names = std::make_shared<const QStringList>(labelFields());
    // The price keeps its database value rather than being turned into text, and a missing column
    // gives a default db::Value. Each new label starts with a print quantity of 1.
    const db::Value price =
        product.has(QStringLiteral("SPOUTPRICE")) ? product.value(QStringLiteral("SPOUTPRICE")) : db::Value();
    return db::Row(names, {text("SPCODE"), text("SPNAME"), text("SPKG"), text("SPPINPAI"), text("SPCOLOR"),
                           text("SPDW"), text("SPSN"), price, text("SPNOTE"), qint64(1)});
}

db::Row PrintData::withCount(const db::Row& label, qint64 count)
{
    QList<db::Value> values = label.values();
    // The values are copied and the quantity is set only when the row has a SpPrintQty column; the
    // new row gets its own copy of the names.
    const int i = label.indexOf(QStringLiteral("SpPrintQty"));
    if (i >= 0)
        values[i] = count;
    return db::Row(std::make_shared<const QStringList>(label.names()), values);
}

db::Rows PrintData::labelsFor(Session& session, const QStringList& codes, int copies)
{
    db::Rows chosen;
    // The first missing product or missing barcode throws, so no labels are returned for any of
    // the codes.
    for (const QString& code : codes) {
        const auto product = session.connection().queryOne(
            QStringLiteral("SELECT * FROM ZLSPINFO WHERE SPCODE=?"), {code.trimmed()});
        if (!product)
            throw Error(QStringLiteral("商品资料不存在：%1").arg(code.trimmed()), Error::Kind::NotFound);
        const auto label = labelRow(*product);
        if (!label)
            throw Error(QStringLiteral("商品 %1 没有条形码，不能打印标签。").arg(code.trimmed()),
                        Error::Kind::Invalid);
        chosen << withCount(*label, copies);
    }
    return labelRows(chosen);
}

db::Rows PrintData::labelRows(const db::Rows& chosen)
{
    db::Rows out;
    for (const auto& r : chosen) {
        const int i = r.indexOf(QStringLiteral("SpPrintQty"));
        // A missing or null quantity counts as 0, a negative one adds nothing, and more than 10000
        // is cut to 10000. Example: quantities 2 and 0 give two copies of the first row and none
        // of the second, in input order.
        const qint64 n = i < 0 || r.at(i).isNull() ? 0 : r.at(i).toInteger();
        for (qint64 k = 0; k < std::min<qint64>(n, 10000); ++k)
            out << r;
    }
    return out;
}

} // namespace qv::print

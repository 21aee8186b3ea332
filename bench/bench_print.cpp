// Printing speed: a 5,000-line stock-out bill and a 50,000-row report laid out with the ready templates
// and written to PDF; prints pages per second for the layout and for the PDF.
#include "core/Error.h"
#include "services/printing/ReadyTemplates.h"
#include "services/printing/engine/ReportEngine.h"
#include "services/printing/engine/ReportPainter.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace qv;
using namespace qv::print;

namespace {

db::Rows billLines(int n)
{
    // The name list is built once and handed to every row through a shared pointer, in the order
    // of the values given to each row.
    auto names = std::make_shared<const QStringList>(
        QStringList{"SPCODE", "SPNAME", "SPKG", "SPDW", "SPQTY", "SPPRICE", "SPMONEY", "SPNOTE", "SH"});
    db::Rows rows;
    rows.reserve(n);
    for (int i = 1; i <= n; ++i) {
        const Decimal qty = Decimal::fromInt(i % 50 + 1);
        const Decimal price = Decimal::fromRaw(123450 + i);
        rows << db::Row(names,
                        {QStringLiteral("SP%1").arg(i, 6, 10, QLatin1Char('0')),
                         QStringLiteral("测试商品%1").arg(i), QStringLiteral("500g"), QStringLiteral("袋"),
                         qty, price, qty.mul(price, Decimal::Rounding::HalfEven), QString(), i});
    }
    return rows;
}

// Builds n receivables rows in which GETEDMONEY (i / 2) and NOGETMONEY (i - i / 2) always add up
// to the bill money i; for i = 7 they are 3 and 4. YHMONEY is a default Decimal in every row.
db::Rows reportRows(int n)
{
    auto names = std::make_shared<const QStringList>(
        QStringList{"CUSCODE", "CUSNAME", "BILLMONEY", "YHMONEY", "YSMONEY", "GETEDMONEY", "NOGETMONEY"});
    db::Rows rows;
    rows.reserve(n);
    for (int i = 1; i <= n; ++i)
        rows << db::Row(names, {QStringLiteral("KH%1").arg(i), QStringLiteral("客户%1").arg(i),
                                Decimal::fromInt(i), Decimal(), Decimal::fromInt(i), Decimal::fromInt(i / 2),
                                Decimal::fromInt(i - i / 2)});
    return rows;
}

// Layout and PDF writing are timed one after the other on the same timer, restarted in between, so
// neither figure includes the other. Pages per second divides the page count of the prepared
// report by each time.
void measure(const char* what, const ReportDocument& doc, const ReportInput& input, const QString& pdf)
{
    QElapsedTimer t;
    t.start();
    const PreparedReport r = ReportEngine::prepare(doc, input);
    // elapsed() counts milliseconds; dividing by 1000.0 gives seconds with a fraction.
    const double layout = t.elapsed() / 1000.0;
    t.restart();
    ReportPainter::writePdf(r, pdf);
    const double write = t.elapsed() / 1000.0;
    std::printf("%-28s %6lld pages  layout %7.2f s (%8.1f pages/s)  pdf %7.2f s (%8.1f pages/s)\n", what,
                static_cast<long long>(r.pages.size()), layout, r.pages.size() / layout, write,
                r.pages.size() / write);
}

} // namespace

int main(int argc, char** argv)
try {
    // Lets the bench run without a display by choosing Qt's offscreen platform; a platform already
    // named in the environment is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The GUI application object must exist before fonts and painting are used by the layout and
    // the PDF writer.
    QGuiApplication app(argc, argv);
    // Holds both PDFs; the folder and its content go when dir is destroyed at the end of main.
    QTemporaryDir dir;

    ReportInput bill;
    auto headerNames = std::make_shared<const QStringList>(
        QStringList{"BILLCODE", "CUSNAME", "DDATE", "CUSPHONE", "CUSADDR", "CKNAME", "BILLMAN", "OPERMAN",
                    "SHMAN", "YHMONEY", "YSMONEY", "GETEDMONEY", "BILLNOTE"});
    // The single master row gives the bill header; its values are paired with headerNames by
    // position, so both lists must keep the same order.
    bill.master << db::Row(headerNames,
                           {QStringLiteral("CK.20261201-00001"), QStringLiteral("某客户"), QDate(2026, 12, 1),
                            QStringLiteral("0571-1234"), QStringLiteral("某路 1 号"), QStringLiteral("总仓"),
                            QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五"), Decimal(),
                            Decimal(), Decimal(), QString()});
    bill.detail = billLines(5000);
    bill.addTextVariable(" 公司信息", "CompanyName", "测试公司");
    for (const char* v : {"CompanyAddress", "CompanyPhone", "CompanyFax"})
        bill.addTextVariable(" 公司信息", v, "");
    // Registers SmallToBig as returning the text of its first argument unchanged; with no
    // argument, value(0) yields a default ReportValue.
    bill.addFunction("SmallToBig", "",
                     [](const QList<ReportValue>& a) { return ReportValue::fromText(a.value(0).toText()); });
    measure("stock-out bill, 5000 lines", ReadyTemplates::billForm(PrintKind::btSXCH), bill,
            dir.filePath("bill.pdf"));

    ReportInput report;
    // The same 50,000 rows serve as both master and detail data.
    report.master = report.detail = reportRows(50000);
    report.addTextVariable(" 公司信息", "CompanyName", "测试公司");
    report.addTextVariable(" 用户变量", "dBeginDate", "2026-12-01");
    report.addTextVariable(" 用户变量", "dEndDate", "2026-12-31");
    ReportDocument receivables;
    // Takes the btNotGetMoney template from the ready ones; if several match the last one wins,
    // and if none does a default document is measured.
    for (const auto& r : ReadyTemplates::all())
        if (r.kind == PrintKind::btNotGetMoney)
            receivables = r.document;
    measure("receivables, 50000 rows", receivables, report, dir.filePath("report.pdf"));
    return 0;
} catch (const qv::Error& e) {
    std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    return 1;
}

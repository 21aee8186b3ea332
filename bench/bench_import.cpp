// The spreadsheet import on 100,000 products: reading the workbook, the import's checks and insert, and
// the raw insert of the same rows through the data layer (one prepared statement, one transaction) that
// the import is measured against; then the export of the 100,000 rows.
//
//   bench_import [--xls FILE] [--no-sync]
//
// The .xlsx workbook is written here with libxlsxwriter. A BIFF8 worksheet holds at most 65,536 rows, so
// the .xls workbook carries the 100,000 rows on two worksheets of 50,000; it is made by
// bench/make_bench_xls.py (xlwt) and given with --xls; without it the .xls figures are left out.
// Peak memory is the process's high-water mark (VmHWM), reset before each phase after the heap is trimmed.
// --no-sync opens the account sets without forced writes (the program always writes them through). Timings are printed,
// never judged; a wrong row count exits with 2.

#include "core/Decimal.h"
#include "services/accountsets/AccountSetFactory.h"
#include "core/Error.h"
#include "core/ImCode.h"
#include "core/TextUtil.h"
#include "data/Connection.h"
#include "data/DatabaseBuilder.h"
#include "data/Statement.h"
#include "data/Transaction.h"
#include "services/basedata/ClassTreeService.h"
#include "services/export/BaseDataExport.h"
#include "services/import/BaseDataImport.h"
#include "services/import/WorkbookReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <malloc.h>
#include <xlsxwriter.h>

using namespace qv;
using namespace qv::db;

namespace {

// The row count the workbook is written with, the raw insert builds, and every phase's row check
// expects.
constexpr int kRows = 100000;

const char* kNames[] = {"螺丝", "轴承", "电机", "阀门", "管件", "垫片", "齿轮", "弹簧"};

// Zero-pads to six digits, so codes stay distinct and sort in row order up to 999,999; for
// example, i = 42 gives "S000042".
QString codeOf(int i)
{
    return QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'));
}
// One of the eight name stems, picked by i % 8, with the row number appended, so every name is
// distinct; for example, i = 9 gives stem 1 followed by "9".
QString nameOf(int i)
{
    return QString::fromUtf8(kNames[i % 8]) + QString::number(i);
}

// Writes a header in row 0 and data in rows 1 to kRows. The seven header titles are the ones
// choices() maps the import fields to.
void writeXlsx(const QString& path)
{
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter flushes each row to disk as it goes, so rows must be
    // written in ascending order, as the loop below does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "商品");
    const char* header[] = {"商品编码", "商品名称", "规格型号", "计量单位", "商品条码", "预设入库价", "预设出库价"};
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(ws, 0, c, header[c], nullptr);
    for (int i = 1; i <= kRows; ++i) {
        worksheet_write_string(ws, i, 0, codeOf(i).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, i, 1, nameOf(i).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, i, 2, QStringLiteral("M%1").arg(i % 50).toUtf8().constData(), nullptr);
        worksheet_write_string(ws, i, 3, "个", nullptr);
        // The barcode is stored as a number well below 2^53, so it stays exact; for example, i = 1
        // gives 6900000000001. The raw insert passes the same value as text.
        worksheet_write_number(ws, i, 4, 6900000000000.0 + i, nullptr);
        // Prices step in quarters and repeat every 1,000 rows; for example, i = 1003 gives an
        // in-price of 0.75 and an out-price of 1.5.
        worksheet_write_number(ws, i, 5, (i % 1000) * 0.25, nullptr);
        worksheet_write_number(ws, i, 6, (i % 1000) * 0.5, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw Error(QStringLiteral("cannot write ") + path, Error::Kind::Io);
}

// Returns freed heap pages to the system, then writes "5" to clear_refs, which resets VmHWM to the
// current resident size. If the file can't be opened, the next peak covers the whole process so
// far.
void resetPeak()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// VmHWM is given in kB, so "VmHWM:  204800 kB" reads as 200.0 MB. Returns -1 when the file or line
// is missing.
double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// One freshly created account set: its parameters, the open connection it owns, and the product
// class every row is put under.
struct Fresh
{
    ConnectionParams params;
    std::unique_ptr<Connection> con;
    qint64 classId = 0;
};

bool gNoSync = false;

// Each phase gets its own database file in the temporary folder, named after the phase, so the row
// counts of one phase never include another's rows.
Fresh freshSet(const QString& folder, const QString& name)
{
    Fresh f;
    f.params.database = QDir(folder).absoluteFilePath(name + QStringLiteral(".fdb"));
    qv::AccountSetFactory::create(f.params);
    // Cleared only after create(), so the account set is always created with the default setting
    // and only the measured connection runs without forced writes.
    if (gNoSync)
        f.params.forcedWrites = 0;
    f.con = std::make_unique<Connection>(f.params);
    f.con->open();
    // The class's id is used both as CLASSID in the raw rows and in the import's class text.
    f.classId = ClassTreeService(*f.con).addClass(ClassTreeService::Tree::Product, 0, QStringLiteral("五金"));
    return f;
}

qint64 countProducts(Connection& con)
{
    return con.queryOne(QStringLiteral("SELECT COUNT(*) FROM ZLSPINFO"))->at(0).toInteger();
}

// Maps each import field key to the header title writeXlsx wrote. The class text is the id, then
// ")", then the class name; for example, id 7 gives "7)" followed by the name.
ImportChoices choices(qint64 classId)
{
    ImportChoices c;
    c.columns = {{"code", "商品编码"},   {"name", "商品名称"},       {"model", "规格型号"}, {"unit", "计量单位"},
                 {"barcode", "商品条码"}, {"in-price", "预设入库价"}, {"out-price", "预设出库价"}};
    c.classText = QString::number(classId) + QStringLiteral(")五金");
    c.state = QStringLiteral("启用");
    return c;
}

// Exits with 2 straight away, so a wrong count ends the whole run rather than just that phase.
void check(qint64 got, qint64 expected, const char* what)
{
    if (got != expected) {
        std::fprintf(stderr, "bench_import: %s: %lld rows, expected %lld\n", what, got, expected);
        std::exit(2);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QString xls;
    const QStringList args = app.arguments();
    // Unknown arguments are ignored. "--xls" as the last argument, with no file after it, is
    // ignored too.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--xls") && i + 1 < args.size())
            xls = args[++i];
        else if (args[i] == QLatin1String("--no-sync"))
            gNoSync = true;
    }
    try {
        // Every account set and workbook lives in this folder, which is removed when the try block
        // ends.
        QTemporaryDir temp(QDir::tempPath() + QStringLiteral("/qvbench-XXXXXX"));
        const QString folder = temp.path();
        const QString xlsx = QDir(folder).absoluteFilePath(QStringLiteral("products.xlsx"));
        QElapsedTimer t;
        t.start();
        writeXlsx(xlsx);
        std::printf("bench_import: forced writes %s\n", gNoSync ? "off" : "on");
        std::printf("bench_import: %d products; .xlsx written in %.2f s (%.1f MB)\n", kRows, t.elapsed() / 1000.0,
                    QFileInfo(xlsx).size() / 1048576.0);

        // The raw insert of the same rows through the data layer.
        double rawSeconds = 0;
        {
            Fresh f = freshSet(folder, QStringLiteral("raw"));
            // One timestamp serves as both the input and last-change date of every raw row.
            const QString now = TextUtil::nowText();
            // The rows are built before the timer and before the peak reset, so building them is
            // not timed, but the memory they hold counts toward the peak.
            QList<Params> rows;
            rows.reserve(kRows);
            for (int i = 1; i <= kRows; ++i)
                rows.append({codeOf(i), nameOf(i), QString(), QString(), QStringLiteral("M%1").arg(i % 50),
                             QString::number(6900000000000LL + i), f.classId, QStringLiteral("个"),
                             Decimal::fromRaw((i % 1000) * 2500), Decimal::fromRaw((i % 1000) * 5000), QString(), now,
                             now, QStringLiteral("bench"), true, Decimal(), Decimal(), imCode(nameOf(i))});
            resetPeak();
            t.restart();
            // One transaction and one prepared statement serve all 100,000 rows, and the commit is
            // inside the timed span.
            Transaction tra(*f.con);
            Statement st(tra,
                         QStringLiteral("INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, "
                                        "SPDW, SPINPRICE, SPOUTPRICE, SPNOTE, INPUTDATE, LASTDATE, OPERMAN, SPSTATE, "
                                        "SPLOW, SPHI, IMCODE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const Params& p : rows)
                st.execute(p);
            tra.commit();
            rawSeconds = t.elapsed() / 1000.0;
            // Counted after the timer is read, so the check is not part of the raw time.
            check(countProducts(*f.con), kRows, "raw insert");
            std::printf("raw insert (prepared rows, one transaction):  %6.2f s  peak %6.1f MB\n", rawSeconds, peakMb());
        }

        // Reads each worksheet whole into a table, imports it, and sums the rows the import
        // reports. For the .xls workbook of two sheets of 50,000 the loop runs twice.
        auto importFile = [&](const QString& label, const QString& file, const QString& name) {
            Fresh f = freshSet(folder, name);
            BaseDataImport::Options o;
            o.operatorName = QStringLiteral("bench");
            resetPeak();
            t.restart();
            // Opening the workbook counts toward the total but toward neither the read nor the
            // import sum, so the total can exceed their sum.
            std::unique_ptr<WorkbookReader> reader = WorkbookReader::open(file);
            qint64 rows = 0;
            double readSeconds = 0;
            double importSeconds = 0;
            for (int s = 0; s < reader->sheetNames().size(); ++s) {
                QElapsedTimer part;
                part.start();
                const SheetTable table = reader->read(s);
                readSeconds += part.elapsed() / 1000.0;
                part.restart();
                rows += BaseDataImport(*f.con).run(ImportKind::Products, table, choices(f.classId), o);
                importSeconds += part.elapsed() / 1000.0;
            }
            const double total = t.elapsed() / 1000.0;
            // Both the table's row count and the import's own count must equal kRows.
            check(countProducts(*f.con), kRows, qPrintable(label));
            check(rows, kRows, qPrintable(label));
            std::printf("%s: read %6.2f s + import %6.2f s = %6.2f s  peak %6.1f MB  ratio to raw %.2f (import "
                        "step alone %.2f)\n",
                        qPrintable(label), readSeconds, importSeconds, total, peakMb(), total / rawSeconds,
                        importSeconds / rawSeconds);
            // The export runs only after the .xlsx import, reading the 100,000 rows that import
            // just stored.
            if (name == QLatin1String("xlsx")) {
                resetPeak();
                t.restart();
                const QString out = QDir(folder).absoluteFilePath(QStringLiteral("export.xlsx"));
                const int n = BaseDataExport(*f.con).writeWorkbook(ImportKind::Products, out);
                check(n, kRows, "export");
                std::printf("export of %d rows to .xlsx:  %6.2f s  peak %6.1f MB  (%.1f MB)\n", n, t.elapsed() / 1000.0,
                            peakMb(), QFileInfo(out).size() / 1048576.0);
            }
        };
        importFile(QStringLiteral("import .xlsx"), xlsx, QStringLiteral("xlsx"));
        if (!xls.isEmpty())
            importFile(QStringLiteral("import .xls "), xls, QStringLiteral("xls"));
        else
            std::printf("import .xls: left out (make the workbook with bench/make_bench_xls.py and pass --xls FILE)\n");
        // Runs before the temporary folder is removed at the end of the try block.
        Connection::shutdownEngine(10000);
    } catch (const Error& e) {
        std::fprintf(stderr, "bench_import: %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

// A bounded random mutator over the template reader and the engine: starts from the ready templates (and
// any .fr3 files named on the command line), mutates them (bytes flipped, cut, repeated; attributes and
// elements spliced from other documents; numbers made extreme) and reads, writes, re-reads and lays out
// each result. A crash or a hang is the failure; refusals (qv::Error) are fine. Stops after --seconds.
//
//   bench_print_fuzz [--seconds N] [--seed S] [FILE.fr3 ...]
#include "core/Error.h"
#include "services/printing/ReadyTemplates.h"
#include "services/printing/ReportFile.h"
#include "services/printing/engine/ReportEngine.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <cstdio>

using namespace qv;
using namespace qv::print;

namespace {

// Applies 1 to 6 random edits to a copy of input. There are seven choices of equal weight, the
// last being truncation. The loop stops early once the data is empty, because every edit needs a
// position inside it.
QByteArray mutate(const QByteArray& input, const QList<QByteArray>& corpus, QRandomGenerator& rng)
{
    QByteArray d = input;
    // bounded(6) yields 0..5, so steps is 1..6.
    const int steps = 1 + int(rng.bounded(6));
    // Fragments inserted whole by the token edit: XML delimiters and entities, an entity
    // declaration with its use, field references and expressions, extreme numbers, and attributes
    // and elements of the template format.
    static const QList<QByteArray> tokens{
        "<",
        ">",
        "\"",
        "&amp;",
        "&#0;",
        "]]>",
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>",
        "&a;",
        "[",
        "]",
        "<从表.\"X\">",
        "[SUM(<从表.\"SPQTY\">,MasterData1)]",
        "[Page#] [TotalPages#]",
        "1e308",
        "-1e308",
        "NaN",
        "999999999",
        "-0",
        "Child=\"MasterData1\"",
        "StretchMode=\"smMaxHeight\"",
        "Stretched=\"True\"",
        "StartNewPage=\"True\"",
        "RowCount=\"100000\"",
        "Font.Height=\"-99999\"",
        "PaperHeight=\"0.001\"",
        "BarType=\"bcCodeQR\"",
        "<TfrxMasterData Name=\"M\" Height=\"1\" RowCount=\"5000\">",
        "</TfrxMasterData>",
        "Condition=\"[Line#]\"",
        "<TfrxGroupHeader Name=\"G\" Height=\"900\" Condition=\"从表.SPNAME\"/>",
        "ReprintOnNewPage=\"True\""};
    for (int s = 0; s < steps && !d.isEmpty(); ++s) {
        // at lies in 0..size-1; the loop condition keeps size at least 1 here.
        const int at = int(rng.bounded(quint32(d.size())));
        switch (rng.bounded(7)) {
        case 0: // flip a byte
            d[at] = char(rng.bounded(256));
            break;
        case 1: // cut a piece
            // The cut length is 0..min(64, size - at), so it never runs past the end; at the last
            // byte it is 0 or 1.
            d.remove(at, int(rng.bounded(quint32(std::min<qsizetype>(64, d.size() - at)) + 1)));
            break;
        case 2: // repeat a piece
            // mid returns fewer bytes near the end. The piece is inserted 1 to 8 times, so the
            // data can grow quickly over several steps.
            d.insert(at, d.mid(at, int(rng.bounded(200))).repeated(1 + int(rng.bounded(8))));
            break;
        case 3: // insert a token
            d.insert(at, tokens[int(rng.bounded(quint32(tokens.size())))]);
            break;
        case 4: { // splice from another document
            // Copies up to 399 bytes, starting at a random point of a random corpus document, into
            // the data at position at.
            const QByteArray& other = corpus[int(rng.bounded(quint32(corpus.size())))];
            const int from = int(rng.bounded(quint32(other.size())));
            d.insert(at, other.mid(from, int(rng.bounded(400))));
            break;
        }
        case 5: { // a number made extreme
            // Looks for the next attribute opening from at on. indexOf gives -1 when there is
            // none, and the q > 0 test skips that case. Either seven nines or a minus sign goes
            // right after the opening quote.
            const int q = int(d.indexOf("=\"", at));
            if (q > 0)
                d.insert(q + 2, rng.bounded(2) ? "9999999" : "-");
            break;
        }
        default: // truncate
            // Drops everything from at on. at can be 0, which empties the data and ends the loop.
            d.truncate(at);
            break;
        }
    }
    return d;
}

// 25 rows carrying the fields the ready templates refer to; main uses them as both master and
// detail input for every prepare.
qv::db::Rows sampleRows()
{
    auto names = std::make_shared<const QStringList>(
        QStringList{"SPNAME", "SPQTY", "SPMONEY", "SPSN", "SPCODE", "BILLCODE"});
    qv::db::Rows rows;
    for (int i = 0; i < 25; ++i)
        rows << qv::db::Row(names, {QStringLiteral("商品%1").arg(i), qv::Decimal::fromInt(i),
                                    qv::Decimal::fromInt(i * 3), QStringLiteral("690123456789"),
                                    QStringLiteral("C%1").arg(i), QStringLiteral("CK.1")});
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int seconds = 60;
    // The seed defaults to the current time and is printed at start, so a failing run can be
    // repeated with --seed.
    quint32 seed = quint32(QDateTime::currentMSecsSinceEpoch());
    QList<QByteArray> corpus;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // Options take the next argument as their value. Any other argument is read as a file for
        // the corpus, and files that cannot be opened are skipped without a message.
        if (args[i] == QStringLiteral("--seconds") && i + 1 < args.size())
            seconds = args[++i].toInt();
        else if (args[i] == QStringLiteral("--seed") && i + 1 < args.size())
            seed = args[++i].toUInt();
        else {
            QFile f(args[i]);
            if (f.open(QIODevice::ReadOnly))
                corpus << f.readAll();
        }
    }
    // The ready templates, written in file form, always join the corpus, so it holds documents
    // even when no file is given.
    for (const auto& r : ReadyTemplates::all())
        corpus << ReportFile::write(r.document);
    std::printf("seed %u, %lld starting documents, %d s\n", seed, static_cast<long long>(corpus.size()), seconds);
    // Flushed at once so the seed is already on screen if a later input crashes the process.
    std::fflush(stdout);

    QRandomGenerator rng(seed);
    ReportInput input;
    input.master = input.detail = sampleRows();
    QElapsedTimer total;
    total.start();
    qint64 runs = 0, read = 0, refused = 0, slowest = 0;
    // Runs until the time budget is spent; --seconds 0, or a value toInt cannot read (which gives
    // 0), makes no run at all.
    while (total.elapsed() < seconds * 1000LL) {
        const QByteArray doc = mutate(corpus[int(rng.bounded(quint32(corpus.size())))], corpus, rng);
        QElapsedTimer one;
        one.start();
        try {
            // read throws qv::Error for data it refuses; such an input counts as refused and the
            // loop goes on.
            const ReportDocument d = ReportFile::read(doc);
            ++read;
            // A document read back from its own written form must compare equal to it. If it does
            // not, the mutated input is saved under the run number and the program exits with 1.
            if (!(ReportFile::read(ReportFile::write(d)) == d)) {
                QFile out(QStringLiteral("fuzz-roundtrip-%1.fr3").arg(runs));
                if (out.open(QIODevice::WriteOnly))
                    out.write(doc);
                std::printf("round trip changed the document: saved fuzz-roundtrip-%lld.fr3\n",
                            static_cast<long long>(runs));
                return 1;
            }
            // The prepared report is discarded; only whether prepare returns, throws or takes too
            // long matters.
            ReportEngine::prepare(d, input);
        } catch (const Error&) {
            ++refused;
        }
        // The time is taken whether the input was read or refused, so slowest covers both
        // outcomes.
        slowest = std::max(slowest, one.elapsed());
        // One input taking over 10 seconds counts as a failure: it is saved under the run number
        // and the program exits with 1.
        if (one.elapsed() > 10000) {
            QFile out(QStringLiteral("fuzz-slow-%1.fr3").arg(runs));
            if (out.open(QIODevice::WriteOnly))
                out.write(doc);
            std::printf("one input took %lld ms: saved fuzz-slow-%lld.fr3\n",
                        static_cast<long long>(one.elapsed()), static_cast<long long>(runs));
            return 1;
        }
        ++runs;
    }
    std::printf("%lld inputs, %lld read as documents, %lld refused, slowest %lld ms, no crash\n",
                static_cast<long long>(runs), static_cast<long long>(read), static_cast<long long>(refused),
                static_cast<long long>(slowest));
    return 0;
}

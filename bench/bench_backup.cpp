// Backup and restore of an account set that holds many bill lines (1,000,000 by default): the time to
// write the ".fbz" while the account set is open, its size, the time to restore it (decompress, check,
// replace), and the floor for comparison: plain zlib at level 9 over the same file with nothing else.
//
//   bench_backup [--lines N] [--keep DIR]
//
// The restored file is compared byte for byte with the backup's content and opened; a mismatch ends the
// program with exit code 2. Timings are printed, never judged.

#include "core/Error.h"
#include "services/accountsets/AccountSetFactory.h"
#include "data/Connection.h"
#include "data/DatabaseBuilder.h"
#include "data/Transaction.h"
#include "services/admin/BackupArchive.h"
#include "services/admin/BackupService.h"
#include "services/admin/DatabaseImage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <zlib.h>

using namespace qv;
using namespace qv::db;

namespace {

// Streams the whole file through SHA-256 and returns the raw digest, so two files of any size can
// be compared without holding either in memory.
QByteArray sha256Of(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// zlib level 9 over the file, in memory, no header: the least any backup in this layout can cost.
qint64 plainZlib(const QString& path, double* seconds)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QElapsedTimer t;
    t.start();
    // The z_stream is zero-initialised so zalloc, zfree and opaque are null, which makes
    // deflateInit use zlib's default allocator.
    z_stream z{};
    deflateInit(&z, 9);
    // Both buffers are 1 MiB; the output buffer is reused for every deflate call, because only the
    // number of compressed bytes is kept, never the bytes themselves.
    QByteArray in, out(1 << 20, Qt::Uninitialized);
    qint64 total = 0;
    int flush = Z_NO_FLUSH;
    do {
        in = f.read(1 << 20);
        // Whether to finish is decided after each read: once the last chunk has been read, atEnd()
        // is true and Z_FINISH goes in with that chunk. An empty file reads an empty chunk and
        // finishes at once.
        flush = f.atEnd() ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(in.data());
        z.avail_in = uInt(in.size());
        // A call that fills the output buffer completely may have more output pending, so deflate
        // is called again with a fresh buffer until some room is left over.
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            deflate(&z, flush);
            // The bytes produced by this call are the buffer size minus what deflate left unused.
            total += out.size() - z.avail_out;
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    *seconds = t.elapsed() / 1000.0;
    // The result is the compressed size in bytes; the time covers reading and compressing, not
    // opening the file.
    return total;
}

// Writes lines / 10 bills of 10 lines each in one transaction, so a remainder is dropped:
// 1,000,005 lines gives 100,000 bills and 1,000,000 lines, which is why main expects lines / 10 *
// 10 rows.
void fill(Connection& con, int lines)
{
    const int perBill = 10;
    con.transact([&](Transaction& t) {
        QList<Params> headers, rows;
        for (int b = 0; b < lines / perBill; ++b) {
            const QString code = QStringLiteral("RK.20240101-%1").arg(b, 7, 10, QLatin1Char('0'));
            // Bill dates cycle through 365 days from 2024-01-01.
            headers.append({code, QDate(2024, 1, 1).addDays(b % 365), QStringLiteral("张三"),
                            QStringLiteral("总仓"), QStringLiteral("RK"), true});
            for (int l = 0; l < perBill; ++l) {
                // Product numbers run 0..4999 and then repeat over all lines.
                const int p = (b * perBill + l) % 5000;
                rows.append({code, QStringLiteral("SP%1").arg(p, 5, 10, QLatin1Char('0')),
                             QStringLiteral("商品%1").arg(p), qint64(1 + l), qint64(l + 1) * 10, l + 1});
            }
            // Every 2,000 bills (20,000 lines) the buffered headers are inserted, then their
            // lines, which bounds the memory that the parameter lists take.
            if (rows.size() >= 20000) {
                t.execBatch(
                    QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLMAN, CKNAME, BILLTYPE, ISSH) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    headers);
                t.execBatch(
                    QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPMONEY, SH) "
                                   "VALUES (?, ?, ?, ?, ?, ?)"),
                    rows);
                headers.clear();
                rows.clear();
            }
        }
        // The final batch holds any bills left after the last full one; rows is empty only when
        // headers is too, because each bill adds 10 lines.
        if (!rows.isEmpty()) {
            t.execBatch(
                QStringLiteral("INSERT INTO BUSBILL (BILLCODE, DDATE, BILLMAN, CKNAME, BILLTYPE, ISSH) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                headers);
            t.execBatch(QStringLiteral("INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPQTY, SPMONEY, SH) "
                                       "VALUES (?, ?, ?, ?, ?, ?)"),
                        rows);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"lines", "Bill lines in the account set (default 1000000).", "n", "1000000"});
    parser.addOption({"keep", "Work in this folder and keep the files.", "dir"});
    parser.process(app);
    const int lines = parser.value("lines").toInt();
    // The temporary folder exists even when --keep is given; it is deleted with its contents when
    // main returns, so the files survive only in a --keep folder.
    QTemporaryDir tmp;
    // The trailing slash lets file names be appended directly.
    const QString dir = (parser.isSet("keep") ? parser.value("keep") : tmp.path()) + '/';
    QDir().mkpath(dir);
    try {
        ConnectionParams p;
        p.database = dir + QStringLiteral("bench.FDB");
        p.forcedWrites = 0; // filling is not what is measured
        // An old database in a kept folder is removed first, so the account set is always created
        // from nothing.
        QFile::remove(p.database);
        qv::AccountSetFactory::create(p);
        Connection con(p);
        con.open();
        QElapsedTimer t;
        t.start();
        fill(con, lines);
        std::printf("filled %d bill lines in %.1f s; database %.1f MiB\n", lines, t.elapsed() / 1000.0,
                    QFileInfo(p.database).size() / 1048576.0);

        const QString fbz = dir + QStringLiteral("bench.fbz");
        QFile::remove(fbz);
        t.restart();
        // The backup is taken while con is still open on the same database.
        DatabaseImage::writeBackup(con, p.database, fbz);
        const double backupSeconds = t.elapsed() / 1000.0;
        const qint64 dbSize = QFileInfo(p.database).size();
        const qint64 fbzSize = QFileInfo(fbz).size();
        double floorSeconds = 0;
        // The floor compresses the same database file that the backup just read.
        const qint64 floorSize = plainZlib(p.database, &floorSeconds);
        std::printf("backup  : %.2f s, %.1f MiB -> %.1f MiB (%.1f %%)\n", backupSeconds, dbSize / 1048576.0,
                    fbzSize / 1048576.0, 100.0 * double(fbzSize) / double(dbSize));
        // qMax keeps the time ratio finite when the zlib run rounds to 0 ms.
        std::printf(
            "floor   : plain zlib level 9 over the same file %.2f s, %.1f MiB; backup/floor time %.2f, "
            "size %.4f\n",
            floorSeconds, floorSize / 1048576.0, backupSeconds / qMax(0.001, floorSeconds),
            double(fbzSize - 4) / double(floorSize));

        const QString target = dir + QStringLiteral("restored.FDB");
        QFile::remove(target);
        t.restart();
        BackupService::installVerified(fbz, target);
        const double restoreSeconds = t.elapsed() / 1000.0;
        std::printf("restore : %.2f s (decompress to two copies, open one, rename the other)\n",
                    restoreSeconds);

        // The restored file is the backup's content byte for byte.
        QFile in(fbz);
        // The backup is decompressed a second time into check.FDB, apart from the restore, so its
        // content can be compared with the restored file by hash.
        in.open(QIODevice::ReadOnly);
        QFile out(dir + QStringLiteral("check.FDB"));
        out.open(QIODevice::WriteOnly);
        BackupArchive::decompress(in, out);
        out.close();
        if (sha256Of(out.fileName()) != sha256Of(target)) {
            std::fprintf(stderr, "restored file differs from the backup\n");
            return 2;
        }
        // check.FDB is removed only when the hashes match; after a mismatch it stays behind next
        // to the restored file.
        QFile::remove(out.fileName());
        ConnectionParams rp;
        rp.database = target;
        Connection restored(rp);
        // The restored database is opened through its own connection with default parameters,
        // which shows that it can be opened at all.
        restored.open();
        const qint64 n =
            restored.queryOne(QStringLiteral("SELECT COUNT(*) AS N FROM BUSBILL_2"))->integer("N");
        // The expected count matches what fill writes: whole bills of 10 lines only.
        if (n != lines / 10 * 10) {
            std::fprintf(stderr, "restored account set holds %lld lines\n", static_cast<long long>(n));
            return 2;
        }
        std::printf("restored account set opens and holds %lld lines\n", static_cast<long long>(n));
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        // An Error from any step ends with exit code 1, apart from the exit code 2 of a wrong
        // result.
        return 1;
    }
    return 0;
}

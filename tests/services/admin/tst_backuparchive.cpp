/*
 * Round-trips data of several sizes through BackupArchive's compress and decompress, and checks
 * the ".fbz" header byte by byte, also against Qt's own qUncompress. Five kinds of damaged archive
 * must each fail with the one restore-failure message. compressFile must refuse to replace an
 * existing target, leaving the target and the folder as they were.
 */
#include "core/Error.h"
#include "services/admin/BackupArchive.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace qv;

// The ".fbz" backup layout: four bytes of length (little-endian), then one zlib stream.
class TestBackupArchive : public QObject
{
    Q_OBJECT

    static QByteArray randomBytes(int size)
    {
        QByteArray b(size, Qt::Uninitialized);
        // A fixed seed gives the same bytes on every run, so a failure repeats.
        QRandomGenerator generator(7);
        for (char& c : b)
            c = char(generator.bounded(256));
        return b;
    }

private Q_SLOTS:
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("账套 account set\n").repeated(1000);
        // Random bytes barely compress, so the archive itself also stays above 64 KiB.
        QTest::newRow("incompressible, over 64 KiB") << randomBytes(300000);
    }

    void roundTrip()
    {
        QFETCH(QByteArray, file);
        const QByteArray archive = BackupArchive::compress(file);
        // The header is the length, little-endian; a zlib stream at the highest level follows (78 DA).
        const quint32 length = quint8(archive[0]) | quint8(archive[1]) << 8 | quint8(archive[2]) << 16 |
                               quint32(quint8(archive[3])) << 24;
        // For 300000 bytes the header reads E0 93 04 00, which the shifts above turn back into
        // 0x000493E0.
        QCOMPARE(length, quint32(file.size()));
        QCOMPARE(archive.mid(4, 2).toHex(), QByteArray("78da"));
        QCOMPARE(BackupArchive::decompress(archive), file);
        // zlib's own reader agrees with the stream.
        QByteArray qtForm = archive.mid(4);
        const quint32 size = quint32(file.size());
        // qUncompress wants the length big-endian in front of the stream. Each prepend puts its
        // byte before the ones already there, so the low byte ends up last: 300000 becomes 00 04
        // 93 E0.
        qtForm.prepend(char(size & 0xff))
            .prepend(char((size >> 8) & 0xff))
            .prepend(char((size >> 16) & 0xff))
            .prepend(char(size >> 24));
        QCOMPARE(qUncompress(qtForm), file);
    }

    void damagedArchivesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray good = BackupArchive::compress(QByteArray("some account set").repeated(100));
        // Three bytes are fewer than the four-byte header.
        QTest::newRow("too short") << good.left(3);
        // Dropping the last five bytes cuts the zlib stream, including the checksum at its end.
        QTest::newRow("cut off") << good.left(good.size() - 5);
        QByteArray wrongLength = good;
        // The stream stays whole; only the stated length no longer matches the inflated size.
        wrongLength[0] = char(wrongLength[0] + 1);
        QTest::newRow("other length") << wrongLength;
        // The explicit size is needed because the literal holds zero bytes. The header claims 16
        // bytes ahead of text that is not zlib.
        QTest::newRow("not zlib") << QByteArray("\x10\x00\x00\x00not a zlib stream", 21);
        // A whole, valid archive with one extra byte after the end of the stream.
        QTest::newRow("trailing bytes") << good + QByteArray("x");
    }

    void damagedArchivesAreRefused()
    {
        QFETCH(QByteArray, archive);
        try {
            BackupArchive::decompress(archive);
            QFAIL("a damaged backup was read");
        } catch (const Error& e) {
            // Every kind of damage ends in this same message.
            QCOMPARE(e.message(), QStringLiteral("恢复失败。"));
        }
    }

    void compressFileNeverOverwrites()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath("a.FDB"), target = dir.filePath("a.fbz");
        QFile in(source);
        QVERIFY(in.open(QIODevice::WriteOnly) && in.write("database") == 8);
        in.close();
        BackupArchive::compressFile(source, target);
        QFile out(target);
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(BackupArchive::decompress(out.readAll()), QByteArray("database"));
        out.close();
        // The second call finds the target already present and throws instead of replacing it.
        QVERIFY_THROWS_EXCEPTION(Error, BackupArchive::compressFile(source, target));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(BackupArchive::decompress(out.readAll()), QByteArray("database"));
        // Only the source and the target remain, so the refused call left no temporary file
        // behind, hidden or not.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestBackupArchive)
#include "tst_backuparchive.moc"

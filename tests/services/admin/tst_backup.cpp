#include "BillFixture.h"
#include "SessionFixture.h"

#include "core/Error.h"
#include "data/AccountSetCheck.h"
#include "data/Connection.h"
#include "services/admin/BackupArchive.h"
#include "services/admin/BackupService.h"
#include "services/admin/DatabaseImage.h"
#include "services/stock/StockMaintenance.h"

#include <QAtomicInt>
#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <filesystem>
#include <zlib.h>

using namespace qv;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// The ".fbz" read with zlib directly: the stored length and the inflated bytes.
QByteArray plainInflate(const QByteArray& fbz, quint32* stored)
{
    *stored = quint32(quint8(fbz[0])) | quint32(quint8(fbz[1])) << 8 | quint32(quint8(fbz[2])) << 16 |
              quint32(quint8(fbz[3])) << 24;
    QByteArray out(qsizetype(*stored), Qt::Uninitialized);
    uLongf len = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &len,
                   reinterpret_cast<const Bytef*>(fbz.constData() + 4), uLong(fbz.size() - 4)) != Z_OK)
        return {};
    out.resize(qsizetype(len));
    return out;
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(
        {QStringLiteral("*.restore-*"), QStringLiteral("*.check-*"), QStringLiteral("*.delta")}, QDir::Files);
}

// The POSIX mode bits of a file or folder.
int modeOf(const QString& path)
{
    return int(std::filesystem::status(std::filesystem::path(path.toStdU16String())).permissions() &
               std::filesystem::perms::mask);
}

// Takes what is written and keeps only its count.
class CountingSink : public QIODevice
{
public:
    CountingSink() { open(QIODevice::WriteOnly); }
    qint64 count = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 size) override
    {
        count += size;
        return size;
    }
};

// A ".fbz" whose length field says `declared` bytes while its stream inflates to `real` zero bytes.
QByteArray bomb(quint32 declared, qsizetype real)
{
    QByteArray fbz = BackupArchive::compress(QByteArray(real, '\0'));
    for (int i = 0; i < 4; ++i)
        fbz[i] = char((declared >> (8 * i)) & 0xff);
    return fbz;
}

qint64 markerRows(const QString& marker)
{
    db::ConnectionParams p;
    p.database = marker;
    db::Connection con(p);
    con.open();
    return con.queryOne(QStringLiteral("SELECT COUNT(*) FROM MARK"))->at(0).toInteger();
}

} // namespace

class TestBackup : public QObject, qvtest::SessionFixture
{
    Q_OBJECT

    QString dataFolder() const { return m_home->path() + QStringLiteral("data/"); }

private Q_SLOTS:
    void init()
    {
        openSession();
        actAs(QStringLiteral("admin"));
        BackupService(*m_session).defaultFolder(); // what the save dialog starts in
    }
    void cleanup() { closeSession(); }

    void archiveRoundTrip_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("empty") << 0;
        QTest::newRow("one byte") << 1;
        QTest::newRow("several chunks") << (3 << 20) + 17;
    }
    void archiveRoundTrip()
    {
        QFETCH(int, size);
        QByteArray data(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            data[i] = char(QRandomGenerator::global()->bounded(i % 7 == 0 ? 256 : 4));
        const QByteArray fbz = BackupArchive::compress(data);
        quint32 stored = 0;
        QCOMPARE(plainInflate(fbz, &stored), data);
        QCOMPARE(stored, quint32(size));
        QCOMPARE(BackupArchive::decompress(fbz), data);
        // Level 9: what zlib's best level gives for the same bytes.
        uLongf bound = compressBound(uLong(size));
        QByteArray best(qsizetype(bound), Qt::Uninitialized);
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(best.data()), &bound,
                           reinterpret_cast<const Bytef*>(data.constData()), uLong(size), 9),
                 Z_OK);
        QCOMPARE(qsizetype(fbz.size() - 4), qsizetype(bound));
    }

    // A stream that ends before the length its field gives is refused.
    void archiveLengthFieldHoldsLowBits()
    {
        const QByteArray data(1000, 'x');
        QByteArray fbz = BackupArchive::compress(data);
        fbz[3] = char(1); // a length of 2^24 + 1000: does not match
        QVERIFY_THROWS_EXCEPTION(Error, BackupArchive::decompress(fbz));
    }

    void damagedArchivesRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray source(200000, Qt::Uninitialized);
        for (char& c : source)
            c = char(QRandomGenerator::global()->bounded(16));
        const QByteArray good = BackupArchive::compress(source);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << good.left(4);
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QByteArray flipped = good;
        flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x55);
        QTest::newRow("flipped byte") << flipped;
        QTest::newRow("not zlib") << QByteArray("\x10\0\0\0plain text, no stream", 26);
    }
    void damagedArchivesRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY_THROWS_EXCEPTION(Error, BackupArchive::decompress(bytes));
    }

    // A stream that inflates far beyond its length field stops at that length: nothing more is written.
    void archiveBombStopsAtStatedLength()
    {
        QByteArray fbz = bomb(1000, qsizetype(64) << 20);
        QVERIFY(fbz.size() < 100000);
        QBuffer in(&fbz);
        QVERIFY(in.open(QIODevice::ReadOnly));
        CountingSink out;
        QVERIFY_THROWS_EXCEPTION(Error, BackupArchive::decompress(in, out));
        QVERIFY2(out.count <= 1000, qPrintable(QString::number(out.count)));
    }

    // The size an archive may inflate to: its length field plus a multiple of 4 GiB, as far as its stream can
    // inflate (1032-fold) and the caller's limit allow.
    void archiveLargestSize_data()
    {
        QTest::addColumn<quint32>("stored");
        QTest::addColumn<qint64>("streamBytes");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<qint64>("expected");
        const qint64 gib = qint64(1) << 30;
        QTest::newRow("small stream: the field")
            << quint32(1000) << qint64(300000) << 16 * gib << qint64(1000);
        QTest::newRow("10 MB stream: up to 8 GiB more")
            << quint32(1000) << qint64(10) * 1000 * 1000 << 16 * gib << 8 * gib + 1000;
        QTest::newRow("the limit first")
            << quint32(1000) << qint64(10) * 1000 * 1000 << 5 * gib << 4 * gib + 1000;
        QTest::newRow("length unknown: the limit")
            << quint32(1000) << qint64(-1) << 16 * gib << 12 * gib + 1000;
        QTest::newRow("field beyond the limit") << quint32(5000) << qint64(-1) << qint64(4000) << qint64(-1);
        QTest::newRow("field beyond the stream")
            << quint32(0xffffffffu) << qint64(100) << 16 * gib << qint64(-1);
    }
    void archiveLargestSize()
    {
        QFETCH(quint32, stored);
        QFETCH(qint64, streamBytes);
        QFETCH(qint64, limit);
        QFETCH(qint64, expected);
        QCOMPARE(BackupArchive::largestSize(stored, streamBytes, limit), expected);
    }

    // Data beyond the caller's limit: refused as too large, and nothing beyond the limit is written.
    void archiveLimitRefusesLargerData()
    {
        QByteArray fbz = BackupArchive::compress(QByteArray(300000, 'q'));
        QBuffer in(&fbz);
        QVERIFY(in.open(QIODevice::ReadOnly));
        CountingSink out;
        try {
            BackupArchive::decompress(in, out, {}, 100000);
            QFAIL("inflated beyond the limit");
        } catch (const Error& e) {
            QCOMPARE(e.kind(), Error::Kind::Overflow);
        }
        QVERIFY(out.count <= 100000);
    }

    void backupNames_data()
    {
        // The dialog's rule and the command line's (which keeps a name that ends in ".fbz").
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("commandLine");
        QTest::newRow("plain") << "/b/abc"
                               << "/b/abc.fbz"
                               << "/b/abc.fbz";
        QTest::newRow("fdb") << "/b/abc.fdb"
                             << "/b/abc.fbz"
                             << "/b/abc.fbz";
        QTest::newRow("FDB upper") << "/b/abc.FDB"
                                   << "/b/abc.fbz"
                                   << "/b/abc.fbz";
        QTest::newRow("fbz typed") << "/b/abc.fbz"
                                   << "/b/abc.fbz.fbz"
                                   << "/b/abc.fbz";
        QTest::newRow("FBZ upper") << "/b/abc.FBZ"
                                   << "/b/abc.FBZ.fbz"
                                   << "/b/abc.FBZ";
    }
    void backupNames()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(QString, commandLine);
        QCOMPARE(BackupService::backupNameFor(chosen), expected);
        QCOMPARE(BackupService::commandLineBackupName(chosen), commandLine);
        const QDateTime t(QDate(2024, 3, 5), QTime(8, 7, 6));
        QCOMPARE(BackupService::localExitName(t), QStringLiteral("2024-03-05 08_07_06.fbz"));
        QCOMPARE(BackupService::cloudExitName(QStringLiteral("shop"), t),
                 QStringLiteral("DBK_shop_Dbak20240305080706.fbz"));
    }

    // Backup while the account set is open, restore elsewhere: the restored file is byte for byte what the
    // backup holds, opens, and has the bills of the moment of the backup.
    void localRoundTripIsByteIdentical()
    {
        qvtest::auditedBill(con(), BillKind::StockIn, QStringLiteral("总仓"), QStringLiteral("P1"), 5);
        const QString fbz = m_home->path() + QStringLiteral("Backup/one");
        const QString written = BackupService(*m_session).backupLocal(fbz);
        QCOMPARE(written, fbz + QStringLiteral(".fbz"));
        QVERIFY(leftovers(dataFolder()).isEmpty());
        quint32 stored = 0;
        const QByteArray image = plainInflate(readFile(written), &stored);
        QVERIFY(!image.isEmpty());
        QCOMPARE(stored, quint32(image.size()));
        QVERIFY(DatabaseImage::isHeaderPage(image));
        QCOMPARE(int(quint8(image[43])) & 0x0C, 0); // no backup state left in the copy

        const QString target = m_home->path() + QStringLiteral("elsewhere.FDB");
        BackupService::installVerified(written, target);
        QCOMPARE(readFile(target), image);
        QVERIFY(leftovers(m_home->path()).isEmpty());
        db::ConnectionParams p;
        p.database = target;
        db::Connection copy(p);
        copy.open();
        QCOMPARE(qvtest::countOf(copy, QStringLiteral("BUSBILL")), qint64(1));
        QCOMPARE(copy.queryOne("SELECT SPQTY FROM STOCKINFO WHERE SPCODE='P1'")->decimal("SPQTY"),
                 Decimal::fromInt(5));
    }

    // The menu restore puts the backed-up account set back in place and reopens it; the log has its entry.
    void restoreReplacesTheAccountSet_data()
    {
        QTest::addColumn<bool>("viaFdb");
        QTest::newRow("fbz") << false;
        QTest::newRow("fdb") << true;
    }
    void restoreReplacesTheAccountSet()
    {
        QFETCH(bool, viaFdb);
        qvtest::auditedBill(con(), BillKind::StockIn, QStringLiteral("总仓"), QStringLiteral("P1"), 5);
        BackupService backups(*m_session);
        QString file = backups.backupLocal(m_home->path() + QStringLiteral("Backup/before.fdb"));
        if (viaFdb) {
            const QString fdb = m_home->path() + QStringLiteral("Backup/plain.fdb");
            writeFile(fdb, BackupArchive::decompress(readFile(file)));
            file = fdb;
        }
        qvtest::auditedBill(con(), BillKind::StockIn, QStringLiteral("总仓"), QStringLiteral("P1"), 7);
        QCOMPARE(qvtest::countOf(con(), QStringLiteral("BUSBILL")), qint64(2));
        const QString kept = backups.restoreLocal(file, QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7)));
        QVERIFY(con().isOpen());
        QCOMPARE(qvtest::countOf(con(), QStringLiteral("BUSBILL")), qint64(1));
        QCOMPARE(con().queryOne("SELECT SPQTY FROM STOCKINFO WHERE SPCODE='P1'")->decimal("SPQTY"),
                 Decimal::fromInt(5));
        QVERIFY(con().queryOne("SELECT FIELD04 FROM TABLE_EX2 WHERE FIELD04='执行账套恢复操作'"));
        QVERIFY(leftovers(dataFolder()).isEmpty());
        // The replaced account set was kept first: restoring that copy brings the second bill back.
        QCOMPARE(kept, backups.defaultFolder() + QStringLiteral("恢复前自动备份_") + m_session->curDBName +
                           QStringLiteral("_20261213_090807.fbz"));
        QCOMPARE(QFileInfo(kept).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
        backups.restoreLocal(kept, QDateTime(QDate(2026, 12, 13), QTime(9, 9, 0)));
        QCOMPARE(qvtest::countOf(con(), QStringLiteral("BUSBILL")), qint64(2));
        QCOMPARE(con().queryOne("SELECT SPQTY FROM STOCKINFO WHERE SPCODE='P1'")->decimal("SPQTY"),
                 Decimal::fromInt(12));
    }

    // Working copies of a restore that was cut off go with the next restore once they are old; a recent one
    // (a restore that may still be running) and another account set's stay.
    void restoreRemovesCopiesOfACutOffRestore()
    {
        BackupService backups(*m_session);
        const QString file = backups.backupLocal(m_home->path() + QStringLiteral("Backup/before.fdb"));
        const QString base = QFileInfo(backups.accountSetFile()).fileName();
        const QStringList stale{base + QStringLiteral(".restore-a1B2c3"),
                                base + QStringLiteral(".check-a1B2c3")};
        const QStringList kept{base + QStringLiteral(".restore-zzzzzz"),
                               QStringLiteral("other.FDB.check-a1B2c3")};
        for (const QString& name : stale + kept) {
            writeFile(dataFolder() + name, QByteArray(4096, 'x'));
            if (name != kept.first()) {
                QFile f(dataFolder() + name);
                QVERIFY(f.open(QIODevice::ReadWrite));
                QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                      QFileDevice::FileModificationTime));
            }
        }
        backups.restoreLocal(file);
        QVERIFY(con().isOpen());
        QStringList left = leftovers(dataFolder());
        left.sort();
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A damaged or foreign file is refused with "恢复失败。" and the account set keeps its data.
    void damagedRestoreChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("truncated fbz") << "truncated";
        QTest::newRow("flipped fbz") << "flipped";
        QTest::newRow("fbz of a text") << "text";
        QTest::newRow("fdb that is no database") << "fdb";
    }
    void damagedRestoreChangesNothing()
    {
        QFETCH(QString, kind);
        BackupService backups(*m_session);
        const QString good = backups.backupLocal(m_home->path() + QStringLiteral("Backup/good"));
        qvtest::auditedBill(con(), BillKind::StockIn, QStringLiteral("总仓"), QStringLiteral("P9"), 3);
        QByteArray bytes = readFile(good);
        QString file = m_home->path() + QStringLiteral("Backup/bad.fbz");
        if (kind == QLatin1String("truncated"))
            bytes = bytes.left(bytes.size() - 100);
        else if (kind == QLatin1String("flipped"))
            bytes[bytes.size() / 3] = char(bytes[bytes.size() / 3] ^ 0xff);
        else if (kind == QLatin1String("text"))
            bytes = BackupArchive::compress(QByteArray(100000, 't'));
        else {
            bytes = QByteArray(65536, 'z');
            file = m_home->path() + QStringLiteral("Backup/bad.fdb");
        }
        writeFile(file, bytes);
        try {
            backups.restoreLocal(file);
            QFAIL("a damaged file was restored");
        } catch (const Error& e) {
            QCOMPARE(e.message(), BackupService::kRestoreFailed);
        }
        QVERIFY(con().isOpen());
        QCOMPARE(qvtest::countOf(con(), QStringLiteral("BUSBILL")), qint64(1));
        QVERIFY(leftovers(dataFolder()).isEmpty());
        // The copy of the account set made before the attempt goes with the failed restore.
        QCOMPARE(QDir(BackupService(*m_session).defaultFolder())
                     .entryList({QStringLiteral("恢复前自动备份_*")}, QDir::Files),
                 QStringList());
    }

    // A Firebird database that is not a plain account set of this program is refused before anything of
    // it runs: its triggers, routines and views are not the schema's, or it lacks the account set tables.
    // The account set in use keeps its data and no working copy is left.
    void foreignDatabaseRefused_data()
    {
        // The DDL is run on a copy of a fresh account set; none: an empty database. `named` is what the
        // refusal names.
        QTest::addColumn<QStringList>("ddl");
        QTest::addColumn<bool>("writesMarker");
        QTest::addColumn<QString>("named");
        QTest::newRow("connect trigger writing into another database")
            << QStringList{QStringLiteral(
                   "CREATE TRIGGER QV_EVIL ON CONNECT AS BEGIN "
                   "EXECUTE STATEMENT 'INSERT INTO MARK (N) VALUES (1)' "
                   "ON EXTERNAL DATA SOURCE '%MARKER%' AS USER 'SYSDBA' PASSWORD ''; END")}
            << true << QStringLiteral("触发器 QV_EVIL");
        QTest::newRow("table trigger")
            << QStringList{QStringLiteral(
                   "CREATE TRIGGER QV_T FOR ZLTYPE BEFORE INSERT AS BEGIN NEW.TYPENAME = 'x'; END")}
            << false << QStringLiteral("触发器 QV_T");
        QTest::newRow("procedure") << QStringList{QStringLiteral("CREATE PROCEDURE QV_P AS BEGIN END")}
                                   << false << QStringLiteral("存储过程 QV_P");
        QTest::newRow("function") << QStringList{QStringLiteral(
                                         "CREATE FUNCTION QV_F RETURNS INTEGER AS BEGIN RETURN 1; END")}
                                  << false << QStringLiteral("函数 QV_F");
        QTest::newRow("external function")
            << QStringList{QStringLiteral("DECLARE EXTERNAL FUNCTION QV_UDF INTEGER RETURNS INTEGER BY VALUE "
                                          "ENTRY_POINT 'abs' MODULE_NAME 'qv_none'")}
            << false << QStringLiteral("函数 QV_UDF");
        QTest::newRow("package") << QStringList{QStringLiteral("CREATE PACKAGE QV_PK AS BEGIN "
                                                               "FUNCTION F RETURNS INTEGER; END"),
                                                QStringLiteral(
                                                    "CREATE PACKAGE BODY QV_PK AS BEGIN "
                                                    "FUNCTION F RETURNS INTEGER AS BEGIN RETURN 1; "
                                                    "END END")}
                                 << false << QStringLiteral("程序包 QV_PK");
        QTest::newRow("blob filter") << QStringList{QStringLiteral(
                                            "DECLARE FILTER QV_FILTER INPUT_TYPE 1 OUTPUT_TYPE -4 "
                                            "ENTRY_POINT 'f' MODULE_NAME 'qv_none'")}
                                     << false << QStringLiteral("BLOB过滤器 QV_FILTER");
        QTest::newRow("view") << QStringList{QStringLiteral(
                                     "CREATE VIEW QV_V (N) AS SELECT 1 FROM RDB$DATABASE")}
                              << false << QStringLiteral("视图 QV_V");
        QTest::newRow("an account set table missing")
            << QStringList{QStringLiteral("DROP TABLE TABLE_EX2")} << false << QStringLiteral("TABLE_EX2");
        QTest::newRow("a database that is not an account set")
            << QStringList{} << false << QStringLiteral("ZLSPINFO");
    }
    void foreignDatabaseRefused()
    {
        QFETCH(QStringList, ddl);
        QFETCH(bool, writesMarker);
        QFETCH(QString, named);
        qvtest::auditedBill(con(), BillKind::StockIn, QStringLiteral("总仓"), QStringLiteral("P1"), 5);
        const QString marker = m_home->path() + QStringLiteral("marker.fdb");
        if (writesMarker) {
            db::ConnectionParams mp;
            mp.database = marker;
            db::Connection::createDatabase(mp);
            db::Connection m(mp);
            m.open();
            m.exec(QStringLiteral("CREATE TABLE MARK (N INTEGER)"));
        }
        const QString crafted = m_home->path() + QStringLiteral("crafted.fdb");
        db::ConnectionParams p;
        p.database = crafted;
        if (ddl.isEmpty()) {
            db::Connection::createDatabase(p);
        } else {
            QVERIFY(QFile::rename(qvtest::createAccountSet(*m_home, QStringLiteral("crafted")), crafted));
            db::Connection c(p);
            c.open();
            for (const QString& sql : ddl)
                c.exec(QString(sql).replace(QStringLiteral("%MARKER%"), marker));
        }

        QString refusal = QStringLiteral("(restored)");
        try {
            BackupService(*m_session).restoreLocal(crafted);
        } catch (const Error& e) {
            refusal = e.message();
        }
        if (writesMarker)
            QCOMPARE(markerRows(marker), qint64(0)); // the check ran nothing of the file
        QVERIFY2(refusal.startsWith(BackupService::kRestoreFailed) && refusal.contains(named),
                 qPrintable(refusal));
        QVERIFY(con().isOpen());
        QCOMPARE(qvtest::countOf(con(), QStringLiteral("BUSBILL")), qint64(1));
        QVERIFY(leftovers(dataFolder()).isEmpty());
        if (writesMarker) {
            db::Connection(p).open(); // an ordinary attachment does run it
            QCOMPARE(markerRows(marker), qint64(1));
        }
    }

    // A restore needs room for two copies of the account set beside it: without it, it is refused before
    // anything is written. A bomb is refused as damaged, and leaves nothing behind.
    void restoreNeedsRoomAndStopsAtTheLength()
    {
        const QString good =
            BackupService(*m_session).backupLocal(m_home->path() + QStringLiteral("Backup/g"));
        const QByteArray image = BackupArchive::decompress(readFile(good));
        const qint64 size = image.size();
        const QString plain = m_home->path() + QStringLiteral("Backup/plain.fdb");
        writeFile(plain, image);
        const QString target = m_home->path() + QStringLiteral("placed.FDB");
        writeFile(target, "old");
        const QString bombFile = m_home->path() + QStringLiteral("Backup/bomb.fbz");
        writeFile(bombFile, bomb(quint32(size), qsizetype(64) << 20));
        const QString noRoom = BackupService::kRestoreFailed + QStringLiteral("磁盘空间不足：恢复需要约");
        struct Case
        {
            QString source;
            qint64 room;
            Error::Kind kind;
            QString begins;
        };
        const QList<Case> cases{
            {good, 2 * size, Error::Kind::Invalid, noRoom},
            {plain, 2 * size, Error::Kind::Invalid, noRoom},
            {bombFile, 2 * size + (qint64(40) << 20), Error::Kind::Parse, BackupService::kRestoreFailed}};
        for (const Case& c : cases) {
            try {
                BackupService::installVerified(c.source, target, c.room);
                QFAIL("restored");
            } catch (const Error& e) {
                QVERIFY2(e.kind() == c.kind && e.message().startsWith(c.begins), qPrintable(e.message()));
            }
            QCOMPARE(readFile(target), QByteArray("old"));
            QVERIFY(leftovers(m_home->path()).isEmpty());
        }
        BackupService::installVerified(good, target, 2 * size + (qint64(64) << 20));
        QCOMPARE(readFile(target), image);
    }

    // What the check accepts is what the schema makes: a fresh account set holds exactly the schema's
    // objects beside its tables, and passes.
    void freshAccountSetHoldsTheSchemaObjects()
    {
        db::ConnectionParams p;
        p.database = qvtest::createAccountSet(*m_home, QStringLiteral("fresh"));
        p.noDatabaseTriggers = true;
        db::Connection fresh(p);
        fresh.open();
        QStringList found;
        for (const db::SchemaObjectDef& o : db::AccountSetCheck::objectsOf(fresh))
            found << db::AccountSetCheck::kindName(o.kind) + ' ' + o.name;
        QStringList expected;
        for (const db::SchemaObjectDef& o : db::Schema::accountSetObjects())
            expected << db::AccountSetCheck::kindName(o.kind) + ' ' + o.name;
        found.sort();
        expected.sort();
        QCOMPARE(found, expected);
        const db::AccountSetCheck::Findings findings = db::AccountSetCheck::inspect(fresh);
        QVERIFY2(findings.passed(), qPrintable(findings.describe()));
    }

    // Backups, the program's own backup folder and a restored account set are for their owner alone.
    void filesAreOwnerOnly()
    {
        BackupService backups(*m_session);
        const QString folder = backups.defaultFolder();
        QCOMPARE(QString::number(modeOf(folder), 8), QStringLiteral("700"));
        const QString menu = backups.backupLocal(folder + QStringLiteral("menu"));
        QCOMPARE(QString::number(modeOf(menu), 8), QStringLiteral("600"));
        const QString onExit = backups.exitBackupLocal(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6)));
        QCOMPARE(QString::number(modeOf(onExit), 8), QStringLiteral("600"));
        backups.restoreLocal(menu);
        QCOMPARE(QString::number(modeOf(backups.accountSetFile()), 8), QStringLiteral("600"));
    }

    void backupRefusesExistingFileAndMissingSource()
    {
        BackupService backups(*m_session);
        const QString taken = m_home->path() + QStringLiteral("Backup/taken.fbz");
        QDir().mkpath(m_home->path() + QStringLiteral("Backup"));
        writeFile(taken, "keep me");
        try {
            backups.backupLocal(m_home->path() + QStringLiteral("Backup/taken"));
            QFAIL("overwrote an existing file");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("数据备份失败，可能指定目录下已存在相同文件名的数据文件。"));
        }
        QCOMPARE(readFile(taken), QByteArray("keep me"));
        m_session->curDBName = QStringLiteral("gone");
        try {
            backups.backupLocal(m_home->path() + QStringLiteral("Backup/x"));
            QFAIL("backed up a missing file");
        } catch (const Error& e) {
            QCOMPARE(e.message(), QStringLiteral("源数据文件已经不存在，备份数据失败"));
        }
    }

    void exitBackupUsesAutoDir()
    {
        BackupService backups(*m_session);
        const QDateTime t(QDate(2024, 3, 5), QTime(8, 7, 6));
        m_session->settings().autoDir = m_home->path() + QStringLiteral("nowhere");
        try {
            backups.exitBackupLocal(t);
            QFAIL("a missing folder was accepted");
        } catch (const Error& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"));
        }
        QVERIFY(QDir().mkpath(m_home->path() + QStringLiteral("mine")));
        m_session->settings().autoDir = m_home->path() + QStringLiteral("mine");
        const QString path = backups.exitBackupLocal(t);
        QCOMPARE(path, m_home->path() + QStringLiteral("mine/2024-03-05 08_07_06.fbz"));
        QVERIFY(DatabaseImage::isHeaderPage(BackupArchive::decompress(readFile(path))));
        m_session->settings().autoDir.clear();
        QCOMPARE(backups.exitBackupLocal(t),
                 m_home->path() + QStringLiteral("Backup/2024-03-05 08_07_06.fbz"));
    }

    // Another connection keeps saving and auditing bills while the backup is taken: the restored copy opens,
    // and its stock equals what its own audited bills imply.
    void backupDuringWritesIsConsistent()
    {
        for (int i = 0; i < 3; ++i)
            qvtest::auditedBill(con(), BillKind::StockIn, QStringLiteral("总仓"),
                                QStringLiteral("P%1").arg(i), 50);
        QAtomicInt stop(0);
        QAtomicInt written(0);
        QString problem;
        const db::ConnectionParams params = con().params();
        QThread* writer = QThread::create([&] {
            try {
                db::Connection other(params);
                other.open();
                int n = 0;
                while (!stop.loadRelaxed()) {
                    const QString code = QStringLiteral("P%1").arg(n % 3);
                    qvtest::auditedBill(other, n % 2 ? BillKind::StockOut : BillKind::StockIn,
                                        QStringLiteral("总仓"), code, 1 + n % 4);
                    written.fetchAndAddRelaxed(1);
                    ++n;
                }
            } catch (const std::exception& e) {
                problem = QString::fromUtf8(e.what());
            }
        });
        writer->start();
        QTRY_VERIFY(written.loadRelaxed() >= 3);
        QString fbz;
        for (int round = 0; round < 3; ++round)
            fbz = BackupService(*m_session)
                      .backupLocal(m_home->path() + QStringLiteral("Backup/busy%1").arg(round));
        const int before = written.loadRelaxed();
        QTRY_VERIFY(written.loadRelaxed() > before); // the writer went on after the backups
        stop.storeRelaxed(1);
        writer->wait();
        delete writer;
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        const QString target = m_home->path() + QStringLiteral("busy.FDB");
        BackupService::installVerified(fbz, target);
        db::ConnectionParams p;
        p.database = target;
        db::Connection copy(p);
        copy.open();
        QList<StockKey> keys;
        for (const db::Row& r : copy.query("SELECT CKNAME, SPCODE, SPQTY FROM STOCKINFO"))
            keys.append({r.text("CKNAME"), r.text("SPCODE")});
        QCOMPARE(keys.size(), 3);
        const auto moved = StockMaintenance(copy).movements(keys);
        QCOMPARE(moved.size(), 3);
        for (const auto& [key, qty] : moved)
            QCOMPARE(copy.queryOne("SELECT SPQTY FROM STOCKINFO WHERE CKNAME=? AND SPCODE=?",
                                   {key.warehouse, key.code})
                         ->decimal("SPQTY"),
                     qty);
        QCOMPARE(qvtest::countOf(copy, QStringLiteral("BUSBILL")),
                 qvtest::countOf(copy, QStringLiteral("BUSBILL_2")));
        QVERIFY(qvtest::countOf(copy, QStringLiteral("BUSBILL")) > 3);
        // The account set itself left the backup state: a further backup works and no delta file is left.
        QVERIFY(leftovers(dataFolder()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"

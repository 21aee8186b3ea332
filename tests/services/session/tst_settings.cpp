/*
 * Tests how Settings creates, reads and edits the SysSet.ini file in a throwaway program folder.
 * Each test makes its own TempHome and writes raw bytes with writeFile. It then calls
 * Settings::load, Settings::writeValue or Settings::connectionMode, and compares either the parsed
 * fields (through field) or the file's exact bytes and permission bits. Together the tests pin
 * down four rules. A load with no file writes the creation values, while a load of an existing
 * file only reads it. Section and key names match in any case, and unreadable numbers fall back to
 * the read defaults. Writes keep every other line byte for byte.
 */
#include "TestSupport.h"
#include "services/session/IniFile.h"
#include "services/session/Settings.h"

#include <QFile>
#include <QTest>
#include <sys/stat.h>

using qv::Settings;

namespace {

// The QFile closes when it goes out of scope, so the bytes are on disk before the caller loads
// them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // On a failed open, QVERIFY records the failure and returns from this helper only.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing or unreadable file yields an empty array, so a byte comparison against the expected
// content fails rather than the test stopping.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Masks with 0777 to keep only the permission bits, so a result of 0600 means read and write for
// the owner alone. A failed stat gives -1, which never matches a mode.
int fileMode(const QString& path)
{
    // Zero-initialised, so no field holds garbage if stat leaves it untouched.
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// The loaded value of one key, as text, so that a single table can check every field.
QString field(const Settings& s, const QString& name)
{
    // Numeric fields go through QString::number, so a loaded iPageSize of 50 compares equal to the
    // text "50" in a data row.
    const QHash<QString, QString> all = {
        {"PriceSet", s.priceSet},
        {"CountSet", s.countSet},
        {"MoneySet", s.moneySet},
        {"IME", s.ime},
        {"iPageSize", QString::number(s.iPageSize)},
        {"iPage", QString::number(s.iPage)},
        {"PageCount", QString::number(s.pageCount)},
        {"iShowZero", QString::number(s.iShowZero)},
        {"iShowWarning", QString::number(s.iShowWarning)},
        {"iDefaultUI", QString::number(s.iDefaultUI)},
        {"SpState", QString::number(s.spState)},
        {"iStockTip", QString::number(s.iStockTip)},
        {"iOutPriceInCos", QString::number(s.iOutPriceInCos)},
        {"iInPriceInCos", QString::number(s.iInPriceInCos)},
        {"MultiDB", QString::number(s.multiDB)},
        {"ManType", QString::number(s.manType)},
        {"IfLogin", QString::number(s.ifLogin)},
        {"LastLoginUser", s.lastLoginUser},
        {"HelpTip", QString::number(s.helpTip)},
        {"DBType", QString::number(s.dbType)},
        {"FontSize", QString::number(s.fontSize)},
        {"DefaultCK", s.defaultCK},
        {"DefaultEmp", s.defaultEmp},
        {"AutoSpCode", QString::number(s.autoSpCode)},
        {"AutoEmpCode", QString::number(s.autoEmpCode)},
        {"AutoCusCode", QString::number(s.autoCusCode)},
        {"AutoDir", s.autoDir},
        {"SavedPopPrint", QString::number(s.savedPopPrint)},
        {"SaveAndSh", QString::number(s.saveAndSh)},
        {"SameSpName", QString::number(s.sameSpName)},
        {"SameSpKg", QString::number(s.sameSpKg)},
        {"DefaultDBPassword", s.defaultDBPassword},
        {"ServerIP", s.serverIP},
        {"ServerPort", s.serverPort},
        {"LoginName", s.loginName},
        {"LoginNetName", s.loginNetName},
        {"PWD", s.pwd},
        {"UKEY", s.ukey},
    };
    // An unknown name aborts the test program instead of returning an empty string. Otherwise a
    // misspelt key would wrongly pass against rows that expect "", such as IME or UKEY.
    if (!all.contains(name))
        qFatal("unknown settings field %s", qPrintable(name));
    return all.value(name);
}

} // namespace

class TstSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Loading from a folder without SysSet.ini must create it and return the values it just wrote.
    void firstStartWritesTheCreationValues()
    {
        qvtest::TempHome home;
        const QString path = home.file("SysSet.ini");
        QVERIFY(!QFile::exists(path));
        const Settings s = Settings::load(home.path());
        QVERIFY(QFile::exists(path));

        // Joining with LF and a final empty element gives LF line endings and a trailing newline,
        // both of which the byte comparison checks.
        const QString lf = QStringLiteral("\n");
        // The creation values are not the read defaults. CountSet is written as "0." but reads
        // "0.00" when missing, and LoginNetName is written as SYSDBA but reads "sa" when missing.
        // ServerPort, LoginName, UKEY and IME are not written at all.
        const QString expected = QStringList{"[FloatSet]",
                                             "PriceSet=0.00",
                                             "CountSet=0.",
                                             "MoneySet=0.00",
                                             "[SysSet]",
                                             "iPageSize=50",
                                             "iPage=0",
                                             "PageCount=100",
                                             "iShowZero=0",
                                             "iShowWarning=0",
                                             "iDefaultUI=1",
                                             "SpState=0",
                                             "iStockTip=1", // new installations warn of short stock
                                             "iOutPriceInCos=0",
                                             "iInPriceInCos=0",
                                             "MultiDB=326",
                                             "ManType=0",
                                             "IfLogin=0",
                                             "LastLoginUser=admin",
                                             "HelpTip=0",
                                             "DBType=326",
                                             "FontSize=8",
                                             "DefaultCK=",
                                             "DefaultEmp=",
                                             "AutoSpCode=1",
                                             "AutoEmpCode=1",
                                             "AutoCusCode=1",
                                             "AutoDir=" + home.path() + "Backup",
                                             "SavedPopPrint=0",
                                             "SaveAndSh=0",
                                             "DefaultDBPassword=888",
                                             "[Servercfg]",
                                             "ServerIP=127.0.0.1",
                                             "LoginNetName=SYSDBA",
                                             "PWD=888",
                                             ""}
                                     .join(lf);
        QCOMPARE(QString::fromUtf8(readFile(path)), expected);

        // Read back: the file's "0." wins over the read default, the plain password decodes to itself.
        QCOMPARE(s.countSet, QStringLiteral("0."));
        QCOMPARE(s.pwd, QStringLiteral("888"));
        QCOMPARE(s.loginNetName, QStringLiteral("SYSDBA"));
        QCOMPARE(s.autoDir, home.path() + "Backup");
        QCOMPARE(s.iStockTip, 1);
        // The created file must be readable and writable by its owner only, since it holds PWD.
        QCOMPARE(fileMode(path), 0600);
    }

    // home.path() ends with a separator, as the "Backup" concatenation shows. After the chop, load
    // must add the separator back, both to find SysSet.ini and to build AutoDir.
    void programFolderWithoutSlash()
    {
        qvtest::TempHome home;
        QString folder = home.path();
        folder.chop(1);
        const Settings s = Settings::load(folder);
        QVERIFY(QFile::exists(home.file("SysSet.ini")));
        QCOMPARE(s.autoDir, home.path() + "Backup");
    }

    // The first group of rows loads a file holding only PriceSet and shows each other key's read
    // default. The later rows each write their own small file to test case, parse failures,
    // section scoping and PWD decoding.
    void readValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // The single key makes the file exist, so load reads it instead of writing the creation
        // values.
        const QByteArray empty = "[FloatSet]\nPriceSet=#,##0.000\n";
        QTest::newRow("missing CountSet reads 0.00") << empty << "CountSet"
                                                     << "0.00";
        QTest::newRow("present PriceSet") << empty << "PriceSet"
                                          << "#,##0.000";
        QTest::newRow("missing MoneySet") << empty << "MoneySet"
                                          << "0.00";
        QTest::newRow("missing IME is empty") << empty << "IME"
                                              << "";
        QTest::newRow("missing iPageSize") << empty << "iPageSize"
                                           << "50";
        QTest::newRow("missing PageCount") << empty << "PageCount"
                                           << "100";
        QTest::newRow("missing iDefaultUI") << empty << "iDefaultUI"
                                            << "1";
        QTest::newRow("missing MultiDB") << empty << "MultiDB"
                                         << "326";
        QTest::newRow("missing DBType") << empty << "DBType"
                                        << "326";
        QTest::newRow("missing FontSize") << empty << "FontSize"
                                          << "8";
        QTest::newRow("missing LastLoginUser") << empty << "LastLoginUser"
                                               << "admin";
        QTest::newRow("missing AutoSpCode") << empty << "AutoSpCode"
                                            << "1";
        QTest::newRow("missing AutoEmpCode") << empty << "AutoEmpCode"
                                             << "1";
        QTest::newRow("missing AutoCusCode") << empty << "AutoCusCode"
                                             << "1";
        QTest::newRow("missing SameSpName") << empty << "SameSpName"
                                            << "0";
        QTest::newRow("missing SameSpKg") << empty << "SameSpKg"
                                          << "0";
        QTest::newRow("missing DefaultDBPassword") << empty << "DefaultDBPassword"
                                                   << "888";
        QTest::newRow("missing ServerIP") << empty << "ServerIP"
                                          << "127.0.0.1";
        QTest::newRow("missing ServerPort") << empty << "ServerPort"
                                            << "9291";
        QTest::newRow("missing LoginName") << empty << "LoginName"
                                           << "SYSDBA";
        QTest::newRow("missing LoginNetName") << empty << "LoginNetName"
                                              << "sa";
        QTest::newRow("missing PWD is the default password") << empty << "PWD"
                                                             << "888";
        QTest::newRow("missing UKEY") << empty << "UKEY"
                                      << "";

        // Section names and key names both match in any case.
        QTest::newRow("lower-case section and key") << QByteArray("[sysset]\nipagesize=30\n") << "iPageSize"
                                                    << "30";
        QTest::newRow("upper-case key") << QByteArray("[SYSSET]\nDBTYPE=327\n") << "DBType"
                                        << "327";
        QTest::newRow("mixed-case float key") << QByteArray("[floatSET]\ncountset=0.000\n") << "CountSet"
                                              << "0.000";
        // This row and the next two show that a number must parse as a whole. "abc", an empty
        // value and "12x" all fall back to the default.
        QTest::newRow("unreadable number") << QByteArray("[SysSet]\niPageSize=abc\n") << "iPageSize"
                                           << "50";
        QTest::newRow("empty number") << QByteArray("[SysSet]\nFontSize=\n") << "FontSize"
                                      << "8";
        QTest::newRow("number with trailing text") << QByteArray("[SysSet]\nDBType=12x\n") << "DBType"
                                                   << "326";
        QTest::newRow("switch set") << QByteArray("[SysSet]\nSameSpKg=1\niStockTip=1\n") << "iStockTip"
                                    << "1";
        QTest::newRow("chinese text") << QByteArray("[SysSet]\nDefaultCK=总仓\n") << "DefaultCK"
                                      << "总仓";
        QTest::newRow("AutoDir set") << QByteArray("[SysSet]\nAutoDir=D:/备份\n") << "AutoDir"
                                     << "D:/备份";
        // A key counts only within its own section, so iPageSize under FloatSet leaves the default
        // of 50.
        QTest::newRow("key in the wrong section") << QByteArray("[FloatSet]\niPageSize=20\n") << "iPageSize"
                                                  << "50";
        // A line before any section, a line without '=' and a line with an empty key are skipped,
        // and the valid iPage line after them is still read.
        QTest::newRow("garbage around a key") << QByteArray("junk\n[SysSet]\n%%%\niPage=3\n=x\n") << "iPage"
                                              << "3";
        // PWD is stored as Base64. The second row shows that the decoded bytes are read as UTF-8.
        QTest::newRow("PWD in Base64") << QByteArray("[Servercfg]\nPWD=MTIzYWJj\n") << "PWD"
                                       << "123abc";
        QTest::newRow("PWD in Base64, chinese") << QByteArray("[Servercfg]\nPWD=5a+G56CBMQ==\n") << "PWD"
                                                << "密码1";
        // A missing PWD takes DefaultDBPassword from the same file (666 here), not the built-in
        // 888.
        QTest::newRow("PWD missing, own default password")
            << QByteArray("[SysSet]\nDefaultDBPassword=666\n") << "PWD"
            << "666";
        // A present but empty PWD stays empty instead of falling back to the default password.
        QTest::newRow("PWD empty") << QByteArray("[Servercfg]\nPWD=\n") << "PWD"
                                   << "";
        QTest::newRow("ServerPort") << QByteArray("[servercfg]\nserverport=3050\n") << "ServerPort"
                                    << "3050";
        // UKEY is returned exactly as stored, without Base64 decoding.
        QTest::newRow("UKEY kept encoded") << QByteArray("[Servercfg]\nUKEY=YSBiIGMgaG9zdCBwdw==\n") << "UKEY"
                                           << "YSBiIGMgaG9zdCBwdw==";
    }
    void readValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        qvtest::TempHome home;
        writeFile(home.file("SysSet.ini"), file);
        const Settings s = Settings::load(home.path());
        QCOMPARE(field(s, key), expected);
        // An existing file is only read, never completed with the first-run values.
        QCOMPARE(readFile(home.file("SysSet.ini")), file);
    }

    // A file that has the section but no AutoDir still gets the program folder plus "Backup".
    void missingAutoDirIsTheBackupFolder()
    {
        qvtest::TempHome home;
        writeFile(home.file("SysSet.ini"), "[SysSet]\n");
        QCOMPARE(Settings::load(home.path()).autoDir, home.path() + "Backup");
    }

    // Every row starts from the same file, written at the start of writeValueKeepsTheRest. If the
    // key exists under any case, only its value changes and the stored spelling "iShowZero" stays.
    // A missing key goes at the end of its section, after the "==" line and before [FloatSet]. A
    // missing section is appended at the end of the file together with the key.
    void writeValueKeepsTheRest_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("in place, other case") << "SYSSET"
                                              << "ishowzero"
                                              << "1"
                                              << QByteArray("junk line\n[SysSet]\niShowZero=1\n; note\n"
                                                            "FontSize=9\n==\n[FloatSet]\nCountSet=0.\n");
        QTest::newRow("appended to its section") << "SysSet"
                                                 << "SameSpName"
                                                 << "1"
                                                 << QByteArray("junk line\n[SysSet]\niShowZero=0\n; note\n"
                                                               "FontSize=9\n==\nSameSpName=1\n[FloatSet]\n"
                                                               "CountSet=0.\n");
        QTest::newRow("new section") << "Servercfg"
                                     << "UKEY"
                                     << "a2V5"
                                     << QByteArray(
                                            "junk line\n[SysSet]\niShowZero=0\n; note\nFontSize=9\n==\n"
                                            "[FloatSet]\nCountSet=0.\n[Servercfg]\nUKEY=a2V5\n");
    }
    // After the write, the file must still be owner-only and must load with the untouched FontSize
    // of 9 and CountSet of "0.".
    void writeValueKeepsTheRest()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        qvtest::TempHome home;
        const QString path = home.file("SysSet.ini");
        // The junk line before the first section, the comment and the "==" line are all kept byte
        // for byte in every expected result.
        writeFile(path,
                  "junk line\n[SysSet]\niShowZero=0\n; note\nFontSize=9\n==\n[FloatSet]\nCountSet=0.\n");
        Settings::writeValue(home.path(), section, key, value);
        QCOMPARE(readFile(path), expected);
        QCOMPARE(fileMode(path), 0600);
        const Settings s = Settings::load(home.path());
        QCOMPARE(s.fontSize, 9);
        QCOMPARE(s.countSet, QStringLiteral("0."));
    }

    // Writing to a file made by a first load changes only the named key. The creation values
    // iDefaultUI=1 and CountSet "0." read back unchanged.
    void writeValueAfterFirstStart()
    {
        qvtest::TempHome home;
        // This first load only creates the file; its result is not needed.
        Settings::load(home.path());
        Settings::writeValue(home.path(), QStringLiteral("SysSet"), QStringLiteral("iShowWarning"),
                             QStringLiteral("1"));
        const Settings s = Settings::load(home.path());
        QCOMPARE(s.iShowWarning, 1);
        QCOMPARE(s.iDefaultUI, 1);
        QCOMPARE(s.countSet, QStringLiteral("0."));
        QCOMPARE(fileMode(home.file("SysSet.ini")), 0600);
    }

    // Only DBType decides the result. A missing file, an unreadable value or an absent key gives
    // 326, and a MultiDB value is not taken in place of DBType.
    void connectionMode_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("expected");

        QTest::newRow("no file") << false << QByteArray() << 326;
        QTest::newRow("LAN") << true << QByteArray("[SysSet]\nDBType=327\n") << 327;
        QTest::newRow("any case") << true << QByteArray("[sysSET]\ndbtype=328\n") << 328;
        QTest::newRow("unreadable value") << true << QByteArray("[SysSet]\nDBType=lan\n") << 326;
        QTest::newRow("key missing") << true << QByteArray("[SysSet]\nMultiDB=327\n") << 326;
    }
    // Unlike load, connectionMode never creates a missing file and leaves an existing one byte for
    // byte, as the checks after the call show.
    void connectionMode()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, file);
        QFETCH(int, expected);
        qvtest::TempHome home;
        const QString path = home.file("SysSet.ini");
        if (exists)
            writeFile(path, file);
        QCOMPARE(Settings::connectionMode(home.path()), expected);
        QCOMPARE(QFile::exists(path), exists);
        if (exists)
            QCOMPARE(readFile(path), file);
    }
};

// Runs the slots in declaration order under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstSettings)
#include "tst_settings.moc"

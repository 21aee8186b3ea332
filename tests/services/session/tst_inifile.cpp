/*
 * Tests how IniFile reads and edits files written to a temporary folder. Section and key names
 * match in any case and values are trimmed. When a section name appears twice, reads use its first
 * occurrence. Lines without '=' or with an empty key are not keys, and an unclosed header leaves
 * the previous section open. save writes the loaded bytes back with only the edited lines changed.
 * Comments, stray lines, CRLF endings and a byte order mark are kept.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/session/IniFile.h"

#include <QFile>
#include <QTest>

using qv::IniFile;

namespace {

// A failed QVERIFY here records the failure and returns from this helper only.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Holds a comment, a padded value with an inner blank, a line without '=', a line with an empty
// key, a blank line, a second spelling of Main, a non-integer, a negative and an unclosed header.
const QByteArray kSample = "; heading comment\n"
                           "[Main]\n"
                           "Name = 库存 管理 \n"
                           "garbage line\n"
                           "Count=12\n"
                           "=orphan\n"
                           "\n"
                           "[main]\n"
                           "Name=second\n"
                           "[Other]\n"
                           "Bad=12x\n"
                           "Neg=-7\n"
                           "[broken\n"
                           "Name=inother\n";

} // namespace

class TstIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("text");
        // -1 is the default passed to intValue, so it marks a value that is absent or not a whole
        // integer.
        QTest::addColumn<int>("number");

        QTest::newRow("trimmed chinese") << "Main"
                                         << "Name" << true << "库存 管理" << -1;
        QTest::newRow("any case") << "MAIN"
                                  << "nAmE" << true << "库存 管理" << -1;
        QTest::newRow("integer") << "main"
                                 << "count" << true << "12" << 12;
        // 12x is not read as 12: the whole text must parse.
        QTest::newRow("unparsable integer") << "Other"
                                            << "Bad" << true << "12x" << -1;
        QTest::newRow("negative") << "Other"
                                  << "Neg" << true << "-7" << -7;
        QTest::newRow("garbage is no key") << "Main"
                                           << "garbage line" << false << "dflt" << -1;
        // The unclosed [broken header is skipped, so Name=inother belongs to Other.
        QTest::newRow("after broken header") << "Other"
                                             << "Name" << true << "inother" << -1;
        QTest::newRow("missing key") << "Other"
                                     << "Nope" << false << "dflt" << -1;
        QTest::newRow("missing section") << "Gone"
                                         << "Name" << false << "dflt" << -1;
    }
    void read()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(bool, present);
        QFETCH(QString, text);
        QFETCH(int, number);
        qvtest::TempHome home;
        writeFile(home.file("a.ini"), kSample);
        IniFile ini;
        QVERIFY(ini.load(home.file("a.ini")));
        QCOMPARE(ini.contains(section, key), present);
        // When the key is absent, value returns the default "dflt".
        QCOMPARE(ini.value(section, key, QStringLiteral("dflt")), text);
        QCOMPARE(ini.intValue(section, key, -1), number);
    }

    void sectionsAndKeys()
    {
        qvtest::TempHome home;
        writeFile(home.file("a.ini"), kSample);
        IniFile ini;
        QVERIFY(ini.load(home.file("a.ini")));
        QVERIFY(ini.hasSection(QStringLiteral("OTHER")));
        QVERIFY(!ini.hasSection(QStringLiteral("broken")));
        // Keys come in file order with their first spelling. The second [main]'s Name is not
        // listed again, and Other picks up Name from below the broken header.
        QCOMPARE(ini.keys(QStringLiteral("main")), QStringList({"Name", "Count"}));
        QCOMPARE(ini.keys(QStringLiteral("other")), QStringList({"Bad", "Neg", "Name"}));
        QVERIFY(ini.keys(QStringLiteral("none")).isEmpty());
    }

    void edit_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("operations"); // "set|section|key|value" or "remove|section"
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("unchanged file is written back as it was") << kSample << QStringList() << kSample;
        // The key is found in any case, and the stored spelling Key is written back.
        QTest::newRow("replace in place keeps the key's spelling")
            << QByteArray("[A]\nx=1\nKey=old\ny=2\n") << QStringList{"set|a|KEY|新值"}
            << QByteArray("[A]\nx=1\nKey=新值\ny=2\n");
        // A new key goes after the section's last key, before the blank lines that separate it
        // from [B].
        QTest::newRow("append to the section before blank lines")
            << QByteArray("[A]\nx=1\n\n[B]\nz=3\n") << QStringList{"set|A|y|2"}
            << QByteArray("[A]\nx=1\ny=2\n\n[B]\nz=3\n");
        QTest::newRow("new section goes to the end")
            << QByteArray("[A]\nx=1\n") << QStringList{"set|New|k|v", "set|New|k2|v2"}
            << QByteArray("[A]\nx=1\n[New]\nk=v\nk2=v2\n");
        // Both edits go to the first [Main], with Extra placed after =orphan and before the blank
        // line. The later [main] is left as it was.
        QTest::newRow("garbage kept, first duplicate section written")
            << kSample << QStringList{"set|MAIN|name|x", "set|main|Extra|1"}
            << QByteArray("; heading comment\n[Main]\nName=x\ngarbage line\nCount=12\n=orphan\nExtra=1\n\n"
                          "[main]\nName=second\n[Other]\nBad=12x\nNeg=-7\n[broken\nName=inother\n");
        // Every section matching the name in any case is dropped with its lines.
        QTest::newRow("remove every section of the name")
            << QByteArray("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\n") << QStringList{"remove|a"}
            << QByteArray("[B]\ny=2\n");
        // A CRLF pair or a lone LF each become one blank.
        QTest::newRow("line breaks in a value become blanks")
            << QByteArray("[A]\n") << QStringList{"set|A|k|one\r\ntwo\nthree"}
            << QByteArray("[A]\nk=one two three\n");
        // The added line uses the file's CRLF ending.
        QTest::newRow("CRLF and byte order mark are kept")
            << QByteArray("\xEF\xBB\xBF[A]\r\nx=1\r\n") << QStringList{"set|A|x|2", "set|A|y|3"}
            << QByteArray("\xEF\xBB\xBF[A]\r\nx=2\r\ny=3\r\n");
        // A line break is added after the last line before appending.
        QTest::newRow("missing final line break")
            << QByteArray("[A]\nx=1") << QStringList{"set|A|y|2"} << QByteArray("[A]\nx=1\ny=2\n");
    }
    void edit()
    {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, operations);
        QFETCH(QByteArray, expected);
        qvtest::TempHome home;
        const QString path = home.file("e.ini");
        writeFile(path, input);
        IniFile ini;
        QVERIFY(ini.load(path));
        for (const QString& op : operations) {
            // Each operation is split on '|' into a verb, a section and, for set, a key and value.
            const QStringList p = op.split(QLatin1Char('|'));
            if (p[0] == QLatin1String("set"))
                ini.setValue(p[1], p[2], p[3]);
            else
                ini.removeSection(p[1]);
        }
        ini.save();
        QCOMPARE(readFile(path), expected);
    }

    void invalidNames_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("empty key") << "A"
                                   << "";
        QTest::newRow("key with =") << "A"
                                    << "a=b";
        QTest::newRow("key with line break") << "A"
                                             << "a\nb";
        QTest::newRow("empty section") << ""
                                       << "k";
        QTest::newRow("section with ]") << "A]"
                                        << "k";
    }
    void invalidNames()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        IniFile ini;
        // Each case throws Error from setValue, with no file loaded.
        QVERIFY_THROWS_EXCEPTION(qv::Error, ini.setValue(section, key, QStringLiteral("v")));
    }

    void missingFileStartsEmpty()
    {
        qvtest::TempHome home;
        IniFile ini;
        // load returns false for a missing file and does not create it; the later save does.
        QVERIFY(!ini.load(home.file("none.ini")));
        QVERIFY(!QFile::exists(home.file("none.ini")));
        ini.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("值"));
        ini.save();
        IniFile again;
        QVERIFY(again.load(home.file("none.ini")));
        // The value reads back with the section and key in another case.
        QCOMPARE(again.value(QStringLiteral("s"), QStringLiteral("K")), QStringLiteral("值"));
    }

    void saveToMissingFolderThrows()
    {
        qvtest::TempHome home;
        IniFile ini;
        // The load result is ignored. save is what throws Error, since the folder does not exist.
        ini.load(home.file("no/such/folder/x.ini"));
        ini.setValue(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("v"));
        QVERIFY_THROWS_EXCEPTION(qv::Error, ini.save());
    }
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"

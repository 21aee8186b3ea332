/*
 * Tests how per-form grid column layouts are stored and restored: saving to and loading from
 * INI-style files under GridDB in a temporary home, reading damaged files leniently, and merging a
 * saved layout into the grid's current columns with applyRestoreRule. The parse and show helpers
 * turn a compact "FIELD:width:visible" text into a layout and back, so each data row can state its
 * layouts as strings. Each test makes its own TempHome, so no file carries over from one test to
 * the next.
 */
#include "TestSupport.h"
#include "core/Error.h"
#include "services/layout/GridLayoutStore.h"
#include "services/session/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTest>

using qv::ColumnLayout;
using qv::GridLayoutStore;
using Layout = QList<ColumnLayout>;
using MaybeLayout = std::optional<Layout>;

namespace {

// "FIELD:width:visible,..." -> layout; "-" -> no saved layout.
MaybeLayout parse(const QString& text)
{
    // "-" becomes nullopt, while an empty string becomes an empty layout; the restoreRule rows
    // depend on these being two different cases.
    if (text == QLatin1String("-"))
        return std::nullopt;
    Layout layout;
    // SkipEmptyParts turns "" into no items at all instead of one empty item.
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList p = item.split(QLatin1Char(':'));
        // Each item holds field, width and visibility in that order; only "1" counts as visible,
        // so any other text reads as hidden.
        layout.append({p[0], p[1].toInt(), p[2] == QLatin1String("1")});
    }
    return layout;
}

// Inverse of parse, e.g. {"A", 50, true} becomes "A:50:1"; comparing these strings lets each data
// row write its expected layout in the same notation.
QString show(const Layout& layout)
{
    QStringList items;
    for (const ColumnLayout& c : layout)
        items << QStringLiteral("%1:%2:%3").arg(c.field).arg(c.width).arg(c.visible ? 1 : 0);
    return items.join(QLatin1Char(','));
}

} // namespace

class TstGridLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        qvtest::TempHome home;
        // Mixes a non-ASCII field name, a hidden column and width 900; the 900 comes back
        // unchanged, so the 800 limit belongs to applyRestoreRule, not to the store.
        const Layout first = {
            {"SPCODE", 120, true}, {"SPNAME", 260, true}, {"备注", 80, false}, {"PRICE", 900, true}};
        QVERIFY(!QDir(home.file("GridDB")).exists());
        // Before the first save there is no GridDB folder, and load reports no layout instead of
        // failing.
        QVERIFY(!GridLayoutStore::load(home.path(), QStringLiteral("TfrmSpList")).has_value());

        GridLayoutStore::save(home.path(), QStringLiteral("TfrmSpList"), first);
        const QString path = home.file("GridDB/TfrmSpList.db");
        // The file path is <home>/GridDB/<form name>.db.
        QCOMPARE(GridLayoutStore::fileName(home.path(), QStringLiteral("TfrmSpList")), path);
        QVERIFY(QFile::exists(path));
        const MaybeLayout loaded = GridLayoutStore::load(home.path(), QStringLiteral("TfrmSpList"));
        QVERIFY(loaded.has_value());
        QCOMPARE(show(*loaded), show(first));

        // The file is the INI-style section the layout lives in.
        qv::IniFile ini;
        QVERIFY(ini.load(path));
        // Count equals the number of columns, and keys are numbered from 0, so Field2 and Visible2
        // describe the third column, the hidden "备注".
        QCOMPARE(ini.intValue(QStringLiteral("DBGridParams"), QStringLiteral("Count"), -1), 4);
        QCOMPARE(ini.value(QStringLiteral("DBGridParams"), QStringLiteral("Field2")), QStringLiteral("备注"));
        QCOMPARE(ini.value(QStringLiteral("DBGridParams"), QStringLiteral("Visible2")), QStringLiteral("0"));

        // Saving again replaces the section: nothing of the longer layout remains.
        const Layout second = {{"SPNAME", 150, true}, {"SPCODE", 90, false}};
        GridLayoutStore::save(home.path(), QStringLiteral("TfrmSpList"), second);
        QCOMPARE(show(*GridLayoutStore::load(home.path(), QStringLiteral("TfrmSpList"))), show(second));
        // Loaded again because the IniFile still holds what it read before the second save.
        QVERIFY(ini.load(path));
        QVERIFY(!ini.contains(QStringLiteral("DBGridParams"), QStringLiteral("Field2")));

        // Other forms have their own file.
        QVERIFY(!GridLayoutStore::load(home.path(), QStringLiteral("TfrmCusList")).has_value());
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("expected"); // "-" for no layout

        // A file without the DBGridParams section gives no layout.
        QTest::newRow("no section") << QByteArray("[Other]\nCount=1\nField0=A\n") << "-";
        // Count=0 also gives no layout rather than an empty one.
        QTest::newRow("no columns") << QByteArray("[DBGridParams]\nCount=0\n") << "-";
        // Lowercase section and key names are still read. A width that is not a number falls back
        // to 100, and a missing Visible key means visible.
        QTest::newRow("unreadable width and visibility")
            << QByteArray("[dbgridparams]\ncount=2\nfield0=A\nwidth0=wide\nField1=B\nWidth1=70\nVisible1=0\n")
            << "A:100:1,B:70:0";
        // Index 1 has a width but no field and is dropped, while index 2 is still read, so a gap
        // does not end the scan before Count.
        QTest::newRow("column without a field is skipped")
            << QByteArray("[DBGridParams]\nCount=3\nField0=A\nWidth0=50\nWidth1=60\nField2=C\nWidth2=70\n")
            << "A:50:1,C:70:1";
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        qvtest::TempHome home;
        // The folder must exist before the file is written, because QFile does not create folders.
        QVERIFY(QDir().mkpath(home.file("GridDB")));
        QFile f(home.file("GridDB/TfrmX.db"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
        f.close();
        const MaybeLayout loaded = GridLayoutStore::load(home.path(), QStringLiteral("TfrmX"));
        // nullopt is shown as "-" so it can be compared with the data row's notation.
        QCOMPARE(loaded ? show(*loaded) : QStringLiteral("-"), expected);
    }

    void restoreRule_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("expected");

        // Without a saved layout, order and visibility stay as they are, and every width becomes
        // 100, even 50.
        QTest::newRow("no saved layout: every width 100") << "A:50:1,B:900:0,C:300:1"
                                                          << "-"
                                                          << "A:100:1,B:100:0,C:100:1";
        QTest::newRow("order, widths and visibility from the file") << "A:50:1,B:60:1,C:70:1"
                                                                    << "C:210:1,A:110:0,B:160:1"
                                                                    << "C:210:1,A:110:0,B:160:1";
        // Columns missing from the file go after the saved ones, in their current relative order,
        // keeping their own width and visibility.
        QTest::newRow("unknown columns keep their place at the end with their width")
            << "A:50:1,X:333:1,B:60:1,Y:44:0"
            << "B:160:1,A:110:1"
            << "B:160:1,A:110:1,X:333:1,Y:44:0";
        QTest::newRow("saved fields the grid does not have are ignored") << "A:50:1,B:60:1"
                                                                         << "GONE:500:1,B:160:0,A:110:1"
                                                                         << "B:160:0,A:110:1";
        // The limit is strict: 801 and 5000 become 100, while exactly 800 is kept.
        QTest::newRow("widths above 800 become 100, 800 stays") << "A:50:1,B:60:1,C:70:1"
                                                                << "A:801:1,B:800:1,C:5000:0"
                                                                << "A:100:1,B:800:1,C:100:0";
        QTest::newRow("wide unknown column also becomes 100") << "A:50:1,X:1200:1"
                                                              << "A:300:1"
                                                              << "A:300:1,X:100:1";
        // The result keeps the grid's own spelling of each field name, not the file's.
        QTest::newRow("field names match without regard to case") << "SpCode:50:1,SpName:60:1"
                                                                  << "SPNAME:90:1,spcode:80:0"
                                                                  << "SpName:90:1,SpCode:80:0";
        // An empty saved layout, unlike a missing one, keeps the current widths; only the 900
        // column still drops to 100.
        QTest::newRow("empty saved layout keeps the current one") << "A:50:1,B:900:1"
                                                                  << ""
                                                                  << "A:50:1,B:100:1";
    }
    void restoreRule()
    {
        QFETCH(QString, current);
        QFETCH(QString, saved);
        QFETCH(QString, expected);
        // current is never "-" in the data, so parse always yields a layout there.
        const Layout result = GridLayoutStore::applyRestoreRule(*parse(current), parse(saved));
        QCOMPARE(show(result), expected);
    }

    void badFormNameThrows()
    {
        qvtest::TempHome home;
        const Layout none;
        // A form name that would lead outside GridDB, or an empty one, throws qv::Error on both
        // save and load.
        QVERIFY_THROWS_EXCEPTION(qv::Error, GridLayoutStore::save(home.path(), QStringLiteral("../x"), none));
        QVERIFY_THROWS_EXCEPTION(qv::Error, GridLayoutStore::load(home.path(), QString()));
    }
};

QTEST_GUILESS_MAIN(TstGridLayout)
#include "tst_gridlayout.moc"

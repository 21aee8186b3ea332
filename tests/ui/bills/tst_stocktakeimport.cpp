/*
 * Tests the stocktake import dialog: its layout, the rule that a separator must be chosen before
 * importing, how text files are parsed into code and quantity rows, how rows are appended and
 * capped at 1,000, clearing after a confirmation, and generating rows from the grid. TestImport
 * overrides chooseFile so that clicking import returns a preset path and counts the calls, with no
 * real file dialog. Files are written into a temporary directory that lives as long as the test
 * object. The session is opened once, and the messenger is emptied before each test so queued
 * answers script each confirmation.
 */
#include "ModalDriver.h"
#include "ScreenShot.h"
#include "SessionFixture.h"

#include "services/session/Session.h"
#include "ui/widgets/PopupComboBox.h"
#include "ui/bills/StocktakeImportDialog.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace qv;
using qvtest::saveShot;

namespace {

// The dialog with the open-file dialog replaced.
class TestImport : public StocktakeImportDialog
{
public:
    using StocktakeImportDialog::StocktakeImportDialog;
    // Path that chooseFile hands back. It is empty until a test sets it.
    QString file;
    // Counts chooseFile calls, so a test can tell whether the import got as far as asking for a
    // file.
    int asked = 0;

protected:
    QString chooseFile() override
    {
        ++asked;
        return file;
    }
};

} // namespace

class TstExportInPD : public QObject, private qvtest::SessionFixture
{
    Q_OBJECT

    QTemporaryDir m_files;

    // Returns an empty path if the file cannot be opened. The QFile closes when it goes out of
    // scope, so the bytes are on disk before the dialog reads the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        return path;
    }
    // A cell with no item reads as an empty string, so an untouched row in the bad-quantity case
    // compares as "=".
    static QString cell(StocktakeImportDialog& d, int row, int column)
    {
        const QTableWidgetItem* item = d.grid()->item(row, column);
        return item ? item->text() : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        openSession();
        // With this setting, importFiles expects quantities to read with two decimals, e.g. 12 as
        // "12.00".
        m_session->settings().countSet = QStringLiteral("0.00");
        // Checked here so that every later writeFile has a directory to write into.
        QVERIFY(m_files.isValid());
    }
    void init()
    {
        // Both the recorded messages and the queued answers are cleared, so an answer left over
        // from one test cannot reply to a prompt in the next.
        m_messenger.clear();
        m_messenger.answers.clear();
    }

    void layout()
    {
        TestImport d(*m_session, m_messenger);
        QCOMPARE(d.windowTitle(), QStringLiteral("盘点机数据导入"));
        // The fixed row count is the same 1,000 limit that importAppendsAndCaps runs into.
        QCOMPARE(d.grid()->rowCount(), 1000);
        QCOMPARE(d.grid()->horizontalHeaderItem(0)->text(), QStringLiteral("条形码"));
        QCOMPARE(d.grid()->horizontalHeaderItem(1)->text(), QStringLiteral("数量"));
        QCOMPARE(d.separatorBox()->count(), 2);
        QCOMPARE(d.separatorBox()->itemText(1), QStringLiteral("TAB制表符"));
        QVERIFY(d.separatorBox()->typingRefused());
        QCOMPARE(d.counter()->text(), QStringLiteral("0"));
        QVERIFY(d.counter()->isReadOnly());
        for (const char* name : {"btnImport", "btnMake", "btnClear"})
            QVERIFY2(d.findChild<QPushButton*>(name), name);
    }

    void importNeedsSeparator()
    {
        TestImport d(*m_session, m_messenger);
        d.show();
        // No separator has been chosen yet, so the click should end with an information message
        // before chooseFile runs, leaving asked at 0.
        d.findChild<QPushButton*>("btnImport")->click();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        QCOMPARE(m_messenger.last(), QStringLiteral("请选择条码与数量之间的分隔符"));
        QCOMPARE(d.asked, 0);
        d.separatorBox()->hidePopup();
    }

    void importFiles_data()
    {
        QTest::addColumn<int>("separator");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("cells"); // "code=qty" of the first rows
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("error");
        // Separator index 0 is the comma entry; index 1 is the tab entry, as layout checks.
        QTest::newRow("comma") << 0 << QByteArray("6901,12\n6902,3\n")
                               << QStringList{"6901=12.00", "6902=3.00"} << "2" << false;
        QTest::newRow("tab") << 1 << QByteArray("6901\t12\n") << QStringList{"6901=12.00"} << "1" << false;
        // A blank between code and quantity is also accepted while the comma separator is
        // selected.
        QTest::newRow("blanks") << 0 << QByteArray("6901 12\n") << QStringList{"6901=12.00"} << "1" << false;
        // The second line's "x" raises an error. Row 0 stays, row 1 is left empty, and the counter
        // stays at 1, so the line after the bad one is not imported.
        QTest::newRow("bad quantity keeps earlier rows")
            << 0 << QByteArray("6901,1\n6902,x\n6903,3\n") << QStringList{"6901=1.00", "="} << "1" << true;
    }
    void importFiles()
    {
        QFETCH(int, separator);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, cells);
        QFETCH(QString, count);
        QFETCH(bool, error);
        TestImport d(*m_session, m_messenger);
        d.separatorBox()->setCurrentIndex(separator);
        d.file = writeFile(QStringLiteral("import.txt"), content);
        d.findChild<QPushButton*>("btnImport")->click();
        // The button went through chooseFile exactly once.
        QCOMPARE(d.asked, 1);
        for (int r = 0; r < cells.size(); ++r)
            QCOMPARE(cell(d, r, 0) + QLatin1Char('=') + cell(d, r, 1), cells.at(r));
        QCOMPARE(d.counter()->text(), count);
        // Only checks whether the last message was of kind "error", not its text.
        QCOMPARE(m_messenger.lastKind() == QStringLiteral("error"), error);
    }

    // A second file fills the rows after the first; beyond 1,000 rows the rest is dropped.
    void importAppendsAndCaps()
    {
        TestImport d(*m_session, m_messenger);
        d.separatorBox()->setCurrentIndex(0);
        QByteArray many;
        // 998 rows leave room for two more. The next file's four rows make 1,002, so B1 and B2
        // land in rows 998 and 999, B3 and B4 are dropped, and no message is shown.
        for (int i = 1; i <= 998; ++i)
            many += "A" + QByteArray::number(i) + ",1\n";
        // importFile is called directly, bypassing chooseFile.
        d.importFile(writeFile(QStringLiteral("many.txt"), many));
        QCOMPARE(d.counter()->text(), QStringLiteral("998"));
        d.importFile(writeFile(QStringLiteral("more.txt"), "B1,2\nB2,3\nB3,4\nB4,5\n"));
        QCOMPARE(d.counter()->text(), QStringLiteral("1000"));
        QCOMPARE(cell(d, 998, 0), QStringLiteral("B1"));
        QCOMPARE(cell(d, 999, 0), QStringLiteral("B2"));
        QVERIFY(m_messenger.shown.isEmpty());
        saveShot(&d, QStringLiteral("exportinpd"));

        // Clearing asks first.
        m_messenger.answers.enqueue(false);
        // The queued false refuses the prompt, so the counter stays at 1000.
        d.findChild<QPushButton*>("btnClear")->click();
        QCOMPARE(m_messenger.last(), QStringLiteral("确定要清除表格中的数据吗？"));
        QCOMPARE(d.counter()->text(), QStringLiteral("1000"));
        m_messenger.answers.enqueue(true);
        // With true queued, clearGrid empties the grid, resets the counter to 0 and leaves rows()
        // empty.
        d.clearGrid();
        QCOMPARE(d.counter()->text(), QStringLiteral("0"));
        QVERIFY(cell(d, 0, 0).isEmpty());
        QVERIFY(d.rows().isEmpty());
    }

    void generate()
    {
        TestImport d(*m_session, m_messenger);
        // On an empty grid, generate only prompts for a TXT import and leaves iFlag false.
        d.generate();
        QCOMPARE(m_messenger.last(), QStringLiteral("请导入盘点机的TXT文件数据。"));
        QVERIFY(!d.iFlag());
        // Row 1 is left blank between two filled rows to show that gaps are kept in rows().
        d.grid()->setItem(0, 0, new QTableWidgetItem(QStringLiteral("6901")));
        d.grid()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("5")));
        d.grid()->setItem(2, 0, new QTableWidgetItem(QStringLiteral("6903")));
        d.grid()->setItem(2, 1, new QTableWidgetItem(QStringLiteral("abc")));
        d.generate();
        QCOMPARE(m_messenger.lastKind(), QStringLiteral("information"));
        // Grid row index 2 is reported as row 3, counting from 1.
        QCOMPARE(m_messenger.last(), QStringLiteral("第3行的数量不是合法的数字"));
        QVERIFY(!d.iFlag());
        // A negative decimal passes the quantity check.
        d.grid()->item(2, 1)->setText(QStringLiteral("-2.5"));
        // The driver clicks btnMake once run() shows the dialog modally. run() returns true, iFlag
        // is set, and rows() holds three entries, including the empty middle row.
        qvtest::ModalDriver driver(
            [](QDialog* dialog) { dialog->findChild<QPushButton*>("btnMake")->click(); });
        QVERIFY(d.run());
        QVERIFY(driver.acted());
        QVERIFY(d.iFlag());
        const auto rows = d.rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0).first, QStringLiteral("6901"));
        QCOMPARE(rows.at(0).second, Decimal::fromInt(5));
        QVERIFY(rows.at(1).first.isEmpty());
        QCOMPARE(rows.at(2).second, Decimal::parse(QStringLiteral("-2.5")));

        // Rejecting the modal dialog makes run() return false.
        qvtest::ModalDriver closer([](QDialog* dialog) { dialog->reject(); });
        QVERIFY(!d.run());
    }
};

QTEST_MAIN(TstExportInPD)
#include "tst_stocktakeimport.moc"

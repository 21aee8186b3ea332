/*
 * Qt Test cases for form helpers and grid export. setViewMode should disable inputs, labels and
 * ordinary buttons while the close and print buttons stay enabled. clearInputs should empty text
 * editors and move date editors to today. GridExport::toXlsx should write only the columns the
 * view shows, in their on-screen order, with exact numbers, and should refuse an empty model. Each
 * test builds its widgets as children of a form on the stack, so they are destroyed together when
 * the test returns.
 */
#include "TestSupport.h"
#include "core/Decimal.h"
#include "ui/widgets/FormUtil.h"
#include "ui/widgets/GridExport.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

using namespace qv;

// The home member gives every test a temporary directory, and the export files are written there.
class TestFormUtil : public QObject
{
    Q_OBJECT

    qvtest::TempHome home;

private Q_SLOTS:
    void viewModeKeepsCloseAndPrint()
    {
        QWidget form;
        auto* edit = new QLineEdit(&form);
        auto* label = new QLabel("名称", &form);
        auto* panel = new QWidget(&form);
        // The close button sits inside a nested panel and has an upper-case name. The test still
        // expects it to stay enabled, so the lookup has to reach child widgets.
        auto* close = new QPushButton("退出", panel);
        close->setObjectName("BTNCLOSE");
        auto* print = new QPushButton("打印", &form);
        print->setObjectName("btnPrint");
        auto* save = new QPushButton("保存", &form);
        save->setObjectName("btnSave");
        FormUtil::setViewMode(&form);
        QVERIFY(!edit->isEnabled());
        QVERIFY(!label->isEnabled());
        QVERIFY(!save->isEnabled());
        QVERIFY(close->isEnabled());
        QVERIFY(print->isEnabled());
    }

    void clearInputs()
    {
        QWidget form;
        auto* edit = new QLineEdit("x", &form);
        auto* memo = new QPlainTextEdit("y", &form);
        auto* date = new QDateEdit(QDate(2000, 1, 1), &form);
        // Taken before the clear, so the date check below is measured from a day that was already
        // current when clearInputs ran.
        const QDate clearedOn = QDate::currentDate();
        FormUtil::clearInputs(&form);
        QVERIFY(edit->text().isEmpty());
        QVERIFY(memo->toPlainText().isEmpty());
        QVERIFY2(qvtest::isDaySince(date->date(), clearedOn), qPrintable(date->date().toString()));
    }

    void exportFollowsWhatTheGridShows()
    {
        QStandardItemModel model(2, 3);
        model.setHorizontalHeaderLabels({"编码", "内部", "数量"});
        for (int r = 0; r < 2; ++r) {
            model.setItem(r, 0, new QStandardItem(QStringLiteral("S0000%1").arg(r + 1)));
            model.setItem(r, 1, new QStandardItem("hidden"));
            auto* qty = new QStandardItem;
            // The exact Decimal goes in the edit role. The check at the end of the first export
            // expects 12.3456 as written, not a display-rounded text.
            qty->setData(QVariant::fromValue(Decimal::parse(r ? "2.5" : "12.3456")), Qt::EditRole);
            model.setItem(r, 2, qty);
        }
        QTableView view;
        view.setModel(&model);
        // Column 1 is hidden and column 2 is moved to the front. The export must therefore drop
        // "hidden" and put 数量 before 编码.
        view.setColumnHidden(1, true);
        view.horizontalHeader()->moveSection(2, 0); // 数量 shown first
        QString err;
        const QString file = home.file("grid.xlsx");
        QVERIFY2(GridExport::toXlsx(&view, "商品库存", file, &err), qPrintable(err));
        QProcess unzip;
        // unzip -p prints both XML parts to standard output one after the other, so the checks
        // below search them as one text.
        unzip.start("unzip", {"-p", file, "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"});
        QVERIFY(unzip.waitForFinished());
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(xml.contains("数量"));
        QVERIFY(!xml.contains("hidden"));
        QVERIFY(xml.indexOf("数量") < xml.indexOf("编码"));
        QVERIFY2(xml.contains("<v>12.3456</v>"), qPrintable(xml)); // a number cell with the exact value

        // A model with headers but no rows makes toXlsx return false, and no file may be left
        // behind.
        QStandardItemModel empty(0, 2);
        view.setModel(&empty);
        QVERIFY(!GridExport::toXlsx(&view, "空", home.file("empty.xlsx"), &err));
        QVERIFY(!QFile::exists(home.file("empty.xlsx")));
    }

    void versionTexts()
    {
        // The project's version (major.minor.release.build); the short text is major.minor.
        QCOMPARE(FormUtil::versionText(), QStringLiteral("0.1.0.1"));
        QCOMPARE(FormUtil::shortVersionText(), QStringLiteral("0.1"));
    }
};

QTEST_MAIN(TestFormUtil)
#include "tst_formutil.moc"

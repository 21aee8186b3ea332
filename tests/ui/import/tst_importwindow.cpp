// The three import windows offscreen: controls and presets, loading a workbook in both modes, the column
// drop-downs refilled from the loaded table, the class through the class dialog, refusals with the
// drop-down opened, a whole import that closes the window, and the template workbooks.
#include "UiFixture.h"

#include "services/basedata/ClassTreeService.h"
#include "services/import/BaseDataImport.h"
#include "services/import/WorkbookReader.h"
#include "ui/import/ImportWindow.h"
#include "ui/import/SheetTableModel.h"
#include "ui/widgets/PopupComboBox.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <xlsxwriter.h>

using namespace qv;

// Registers ImportKind as a meta-type so the data-driven tests can carry it through
// QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(qv::ImportKind)

namespace {

// The window with the open dialog, the class dialog and the desktop replaced.
class TestableWindow : public ImportWindow
{
public:
    using ImportWindow::ImportWindow;
    // chooseWorkbook returns this path without showing a dialog. loadErrors clears it to act as a
    // cancelled open dialog.
    QString nextFile;
    // pickClass returns this text. The tests build it as "<class id>)家电" from productClass before
    // opening the class drop-down.
    QString nextClass;
    // Counted on every pickClass call, so a test can tell that a warning opened the class dialog.
    int classDialogs = 0;
    // Records each path that openFile gets, so templates can check which workbook would have
    // opened on the desktop.
    QStringList opened;

protected:
    QString chooseWorkbook() override { return nextFile; }
    QString pickClass() override
    {
        // The count goes up before the text is returned, so an empty, cancelled pick is counted as
        // well.
        ++classDialogs;
        return nextClass;
    }
    bool openFile(const QString& path) override
    {
        opened << path;
        // Reports the file as opened, so the window goes on as if the desktop had opened it.
        return true;
    }
};

// Writes a workbook of two sheets. The first holds a single text column. The second, "资料", has
// three headers over three rows: codes 101 to 103, names 物品1 to 物品3 and prices 1.5, 3 and 4.5.
void writeWorkbook(const QString& path)
{
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    // The first sheet keeps index 0 apart from the data, so a load only finds the table once index
    // 1 is chosen.
    lxw_worksheet* first = workbook_add_worksheet(wb, "第一页");
    worksheet_write_string(first, 0, 0, "只有", nullptr);
    worksheet_write_string(first, 1, 0, "x", nullptr);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "资料");
    const char* header[] = {"编号", "名字", "价格"};
    for (int c = 0; c < 3; ++c)
        worksheet_write_string(ws, 0, c, header[c], nullptr);
    for (int r = 1; r <= 3; ++r) {
        // 100 + r for r = 1..3 gives 101, 102 and 103, written as numbers; these become the SPCODE
        // values after import.
        worksheet_write_number(ws, r, 0, 100 + r, nullptr);
        worksheet_write_string(ws, r, 1, QStringLiteral("物品%1").arg(r).toUtf8().constData(), nullptr);
        // r * 1.5 gives 1.5, 3 and 4.5; the second row's 3 is checked as SPINPRICE of code 102.
        worksheet_write_number(ws, r, 2, r * 1.5, nullptr);
    }
    // The workbook is only complete on disk after workbook_close, and any error ends the calling
    // test there.
    QCOMPARE_EQ(workbook_close(wb), LXW_NO_ERROR);
}

} // namespace

class TestImportWindow : public QObject, public qvtest::SessionFixture
{
    Q_OBJECT

    qint64 productClass = 0;

    // The window is shown before it is returned, because the popups and the visibility checks need
    // it on screen. The unique_ptr destroys it at the end of each test function, before cleanup
    // closes the session.
    std::unique_ptr<TestableWindow> window(ImportKind kind)
    {
        auto w = std::make_unique<TestableWindow>(kind, *m_session, m_messenger);
        w->show();
        return w;
    }
    // Loads the second worksheet of the test workbook in the given mode.
    void loadSecondSheet(TestableWindow& w, int mode)
    {
        // The workbook is rewritten on each call, so a second load in one test reads the same data
        // again.
        w.nextFile = m_home->file("book.xlsx");
        writeWorkbook(w.nextFile);
        // Mode 1 clicks the high-speed button; any other value clicks btnLoadExcel2.
        qvtest::child<QPushButton>(&w, mode == 1 ? "btnLoadExcel1" : "btnLoadExcel2")->click();
        QCOMPARE(w.sheetBox()->count(), 2);
        // Index 1 picks "资料", the sheet with the table.
        w.sheetBox()->setCurrentIndex(1);
    }

private Q_SLOTS:
    void init()
    {
        openSession();
        // The operator name set here is what the import stores in OPERMAN.
        actAs(QStringLiteral("操作员"));
        m_messenger.clear();
        // A fresh "家电" class under the product tree's root 0 is made for each test, and its id is
        // kept for the class picks.
        productClass = ClassTreeService(con()).addClass(ClassTreeService::Tree::Product, 0, "家电");
    }
    void cleanup() { closeSession(); }

    void controls_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("presets");
        // Each preset is "control=expected text", split at the first '=' in controls.
        QTest::newRow("products") << ImportKind::Products << "TfrmExcelToSp2" << "从EXCEL中导入商品信息"
                                  << QStringList{"cbbSpState=启用"};
        QTest::newRow("partners") << ImportKind::Partners << "TfrmExcelToCustom2" << "往来单位信息导入"
                                  << QStringList{"cbbSpState=启用"};
        QTest::newRow("employees") << ImportKind::Employees << "TfrmExcelToEmp2" << "职员信息导入"
                                   << QStringList{"cbbState=在职", "cbbSex=男姓"};
    }
    void controls()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QStringList, presets);
        auto w = window(kind);
        QCOMPARE(w->objectName(), name);
        QCOMPARE(w->windowTitle(), title);
        for (const char* b : {"btnLoadExcel1", "btnLoadExcel2", "btnYes", "btnMB", "btnClose"})
            QVERIFY2(qvtest::child<QPushButton>(w.get(), b), b);
        QCOMPARE(qvtest::child<QPushButton>(w.get(), "btnLoadExcel1")->text(), "载入Excel文件（高速模式）");
        QCOMPARE(qvtest::child<QPushButton>(w.get(), "btnYes")->text(), "开始导入");
        // Every field of the kind needs a drop-down whose object name is the field's control and
        // which refuses typing.
        for (const ImportField& f : BaseDataImport::fields(kind)) {
            PopupComboBox* box = w->fieldBox(f.key);
            QVERIFY2(box && box->objectName() == f.control, qPrintable(f.control));
            QVERIFY(box->typingRefused());
        }
        for (const QString& p : presets)
            QCOMPARE(w->findChild<QComboBox*>(p.section('=', 0, 0))->currentText(), p.section('=', 1));
        qvtest::saveShot(w.get(), QStringLiteral("import-") + name);
        QVERIFY(qobject_cast<PopupComboBox*>(w->sheetBox())->typingRefused());
        // Typing changes nothing.
        PopupComboBox* code = w->fieldBox("code");
        code->setFocus();
        QTest::keyClicks(code, "abc");
        QCOMPARE(code->currentText(), QString());
    }

    void loadBothModes()
    {
        auto w = window(ImportKind::Products);
        loadSecondSheet(*w, 1);
        QCOMPARE(w->loadMode(), 1);
        SheetTableModel* model = w->tableModel();
        // The tester checks the model's consistency while the test reads it, and reports through
        // QtTest.
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Three data rows: the sheet's first row became the column headers.
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->columnCount(), 3);
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), "编号");
        // Row headers count from 1, so section 2 shows 3.
        QCOMPARE(model->headerData(2, Qt::Vertical).toInt(), 3);
        QCOMPARE(model->index(0, 0).data().toString(), "101");
        // The high-speed load keeps the price as a number. The compatible load at the end of this
        // test turns the same cell into the text "1.5".
        QCOMPARE(model->table().rows[0][2].kind, SheetCell::Kind::Number);
        // Column 1 is at least 20 pixels wider than its header's size hint, less one pixel of
        // rounding.
        QVERIFY(w->grid()->columnWidth(1) >= w->grid()->horizontalHeader()->sectionSizeHint(1) + 20 - 1);
        QCOMPARE(w->grid()->currentIndex().row(), 0);
        // The column drop-downs list the loaded columns each time they open.
        PopupComboBox* name = w->fieldBox("name");
        name->showPopup();
        name->hidePopup();
        // Four entries: an empty one and the three headers, so index 2 is "名字".
        QCOMPARE(name->count(), 4);
        QCOMPARE(name->itemText(2), "名字");
        // A click on the line opens the list as well.
        PopupComboBox* unit = w->fieldBox("unit");
        QTest::mouseClick(unit->lineEdit(), Qt::LeftButton);
        QCOMPARE(unit->count(), 4);
        unit->hidePopup();
        qvtest::saveShot(w.get(), QStringLiteral("import-loaded"));

        // Loading again in the same window replaces the table and the mode.
        loadSecondSheet(*w, 2);
        QCOMPARE(w->loadMode(), 2);
        QCOMPARE(w->tableModel()->table().rows[0][2], (SheetCell{SheetCell::Kind::Text, "1.5"}));
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void loadErrors()
    {
        auto w = window(ImportKind::Partners);
        // A file with an xlsx name but plain text contents, so both readers fail to open it.
        w->nextFile = m_home->file("notes.xlsx");
        QFile f(w->nextFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no workbook");
        f.close();
        qvtest::child<QPushButton>(w.get(), "btnLoadExcel1")->click();
        QCOMPARE(m_messenger.lastKind(), "error");
        // The message is the high-speed prefix followed by the reader's not-a-workbook text.
        QCOMPARE(m_messenger.last(), ImportWindow::kHighSpeedError + sheet::kNotWorkbook);
        qvtest::child<QPushButton>(w.get(), "btnLoadExcel2")->click();
        QCOMPARE(m_messenger.last(), "兼容模式载入EXCEL文件错误：" + sheet::kNotWorkbook);
        // After both failures the table stays empty.
        QCOMPARE(w->tableModel()->rowCount(), 0);
        // Cancelling the open dialog does nothing.
        m_messenger.clear();
        w->nextFile.clear();
        qvtest::child<QPushButton>(w.get(), "btnLoadExcel1")->click();
        QVERIFY(m_messenger.shown.isEmpty());
    }

    void importWithRefusalsThenSuccess()
    {
        auto w = window(ImportKind::Products);
        loadSecondSheet(*w, 1);
        QPushButton* yes = qvtest::child<QPushButton>(w.get(), "btnYes");
        // The load proposed the column whose header names a field ("编号" for the code), nothing else.
        QCOMPARE(w->fieldBox("code")->currentText(), "编号");
        QCOMPARE(w->fieldBox("name")->currentText(), "");
        QCOMPARE(w->choices().columns.value("in-price"), "");
        // Clearing the code text makes the first refusal the missing code column.
        w->fieldBox("code")->setEditText(QString());
        yes->click();
        QCOMPARE(m_messenger.lastKind(), "warning");
        QCOMPARE(m_messenger.last(), "请选择商品编码对应的EXCEL列。");
        w->fieldBox("code")->hidePopup();
        // Opening the popup refills the list from the loaded table before index 1, "编号", is
        // chosen.
        w->fieldBox("code")->showPopup();
        w->fieldBox("code")->hidePopup();
        w->fieldBox("code")->setCurrentIndex(1);
        w->fieldBox("name")->showPopup();
        w->fieldBox("name")->hidePopup();
        w->fieldBox("name")->setCurrentIndex(2);
        yes->click();
        // With code and name set, the next refusal is the missing class.
        QCOMPARE(m_messenger.last(), "请选择本次导入的分类，如果没有分类选择，请新建好对应的分类再导入。");
        QCOMPARE(w->classDialogs, 1); // the warning opened the class drop-down, that is the class dialog
        // With an id of 7, for example, this gives "7)家电".
        w->nextClass = QStringLiteral("%1)家电").arg(productClass);
        // Opening the class drop-down runs pickClass and writes its text into the box.
        w->fieldBox("class")->showPopup();
        QCOMPARE(w->fieldBox("class")->currentText(), w->nextClass);
        w->fieldBox("in-price")->showPopup();
        w->fieldBox("in-price")->hidePopup();
        w->fieldBox("in-price")->setCurrentText("价格");
        m_messenger.clear();
        yes->click();
        // Three imported records: one for each data row.
        QCOMPARE(m_messenger.texts("information"), QStringList{"本次导入操作已完成。共计已导入 3 条记录"});
        // A finished import accepts the window, closing it.
        QCOMPARE(w->result(), int(QDialog::Accepted));
        const db::Rows rows = con().query("SELECT SPCODE, SPNAME, SPINPRICE, OPERMAN, CLASSID FROM ZLSPINFO ORDER BY SPCODE");
        QCOMPARE(qvtest::fieldTexts(rows, "SPCODE"), (QStringList{"101", "102", "103"}));
        // Row index 1 is code 102, whose price cell is 3.
        QCOMPARE(rows[1].decimal("SPINPRICE"), Decimal::parse("3"));
        QCOMPARE(rows[0].text("OPERMAN"), "操作员");
        QCOMPARE(rows[0].integer("CLASSID"), productClass);
    }

    void failedImportKeepsWindow()
    {
        auto w = window(ImportKind::Products);
        loadSecondSheet(*w, 1);
        w->fieldBox("code")->showPopup();
        w->fieldBox("code")->hidePopup();
        // The price column is used as the code: its values 1.5, 3 and 4.5 pass as codes.
        w->fieldBox("code")->setCurrentText("价格"); // 1.5, 3, 4.5 are fine codes …
        w->fieldBox("name")->showPopup();
        w->fieldBox("name")->hidePopup();
        w->fieldBox("name")->setCurrentText("名字");
        w->fieldBox("in-price")->showPopup();
        w->fieldBox("in-price")->hidePopup();
        // The name column as purchase price fails on "物品1", the sheet's row 2 counting the header
        // row.
        w->fieldBox("in-price")->setCurrentText("名字"); // … but names are no prices
        w->nextClass = QStringLiteral("%1)家电").arg(productClass);
        w->fieldBox("class")->showPopup();
        qvtest::child<QPushButton>(w.get(), "btnYes")->click();
        QCOMPARE(m_messenger.lastKind(), "error");
        QCOMPARE(m_messenger.last(), "导入资料失败：第 2 行“名字”列的值“物品1”不是数值，不能存入“预设入库价”。");
        // After the failure the window stays open and keeps its table, and no row was stored, not
        // even for the earlier valid cells.
        QVERIFY(w->isVisible());
        QCOMPARE(w->tableModel()->rowCount(), 3);
        QCOMPARE(con().queryOne("SELECT COUNT(*) FROM ZLSPINFO")->at(0).toInteger(), 0);
    }

    void templates_data()
    {
        QTest::addColumn<ImportKind>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("products") << ImportKind::Products << "商品资料模板.xls";
        QTest::newRow("partners") << ImportKind::Partners << "往来单位模板.xls";
        QTest::newRow("employees") << ImportKind::Employees << "职员模版.xls";
    }
    void templates()
    {
        QFETCH(ImportKind, kind);
        QFETCH(QString, file);
        auto w = window(kind);
        qvtest::child<QPushButton>(w.get(), "btnMB")->click();
        // Templates sit under the home folder's Excel folder, named per kind in templates_data.
        const QString path = m_home->path() + "Excel/" + file;
        QCOMPARE(w->opened, QStringList{path});
        // The template's headers are the captions of the window's column fields.
        const SheetTable t = WorkbookReader::open(path)->read(0);
        QStringList captions;
        // Only fields filled from a sheet column count, in the order fields() lists them.
        for (const ImportField& f : BaseDataImport::fields(kind))
            if (f.source == ImportField::Source::Column)
                captions << f.label;
        QCOMPARE(t.columns, captions);
        // The template has one row under its headers.
        QCOMPARE(t.rows.size(), 1);
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"

// The print template manager, the import dialog and the label printer, offscreen over a real account set.
#include "PdfText.h"
#include "UiFixture.h"

#include "services/bills/BillStore.h"
#include "services/printing/PrintData.h"
#include "services/printing/PrintSettings.h"
#include "services/printing/ReadyTemplates.h"
#include "services/printing/ReportFile.h"
#include "services/printing/TemplateStore.h"
#include "ui/printing/BarcodeLabelDialog.h"
#include "ui/printing/ImportTemplateDialog.h"
#include "ui/printing/PrintPreviewDialog.h"
#include "ui/printing/TemplateManagerDialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::print;

namespace {

// The manager with its modal parts scripted: the preview may print, the print dialog prints to a PDF
// file, the import dialog is filled in, the save dialog answers a path.
class ScriptedManager : public TemplateManagerDialog
{
public:
    using TemplateManagerDialog::TemplateManagerDialog;
    // When true, showPreview calls the preview's printReport, which reaches askPrinter, so the
    // preview path can print into the same PDF file.
    bool printFromPreview = false;
    // previews and previewPages are set by showPreview, and printDialogs by askPrinter; the tests
    // read them to see which modal step a run reached.
    int previews = 0;
    int previewPages = 0;
    int printDialogs = 0;
    // Output file that askPrinter gives the printer; a test must set it before any run that
    // prints, or the PDF goes to an empty name.
    QString pdf;
    QString importName, importFile;
    QString exportPath;
    QString previewExport; // when set: the preview exports there as .pdf, .png and .xlsx
    // Only the paths whose exportTo returned true, in .pdf, .png, .xlsx order; the preview test
    // reads them by index in that order.
    QStringList exported;

protected:
    // A no-op, so the manager never blocks in a modal loop during an offscreen test.
    void showModal() override {}
    // The page count is taken before any export or print, so it reflects the preview as opened.
    void showPreview(PrintPreviewDialog& preview) override
    {
        ++previews;
        previewPages = preview.pageCount();
        if (!previewExport.isEmpty())
            for (const char* ext : {".pdf", ".png", ".xlsx"})
                if (preview.exportTo(previewExport + ext))
                    exported << previewExport + ext;
        if (printFromPreview)
            preview.printReport();
    }
    // Always accepts and sends the output to a PDF file, so nothing reaches a real printer and the
    // text can be read back with pdfText.
    bool askPrinter(QPrinter& printer) override
    {
        ++printDialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    // Fills both fields, presses import itself, then hands back the dialog's FisSelect, so the
    // manager's answer comes from the dialog's own check.
    bool runImportDialog(ImportTemplateDialog& dialog) override
    {
        dialog.setTemplateName(importName);
        dialog.setFileName(importFile);
        dialog.importClicked();
        return dialog.FisSelect;
    }
    // Returns exportPath unchanged; the manager is expected to add the .fr3 extension itself.
    QString askExportFile() override { return exportPath; }
    void openPrinterList() override {}
};

// Joins every page with newlines and squeezes the result; expected strings are squeezed too, so
// spacing from PDF layout does not affect contains.
QString pdfText(const QString& pdf)
{
    return qvtest::squeezed(qvtest::pdfPages(pdf).join('\n'));
}

} // namespace

class TestTemplateManager : public QObject, public qvtest::SessionFixture
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Code of the bill init saves; each test gets a new one because cleanup closes the session.
    QString m_billCode;

    // One line of 4 at 2.5 makes 10, and the header's bill and receivable money are also 10; the
    // capital amount checked in the print test spells this 10.
    QString addStockOutBill()
    {
        Bill bill;
        bill.header.kind = BillKind::StockOut;
        bill.header.date = QDate(2026, 12, 5);
        bill.header.warehouse = "总仓";
        bill.header.cusName = "西湖书店";
        BillLine l;
        l.sh = 1;
        l.spCode = "B1";
        l.spName = "笔记本";
        l.qty = Decimal::fromInt(4);
        l.price = l.discPrice = Decimal::parse("2.5");
        l.amount = Decimal::fromInt(10);
        bill.lines << l;
        bill.header.billMoney = bill.header.ysMoney = Decimal::fromInt(10);
        return BillStore(con()).saveNew(bill, "admin", QDate(2026, 12, 5));
    }

    // queryOne's result is dereferenced with no check, so the code must name a saved bill.
    bool isPrinted(const QString& code)
    {
        return con().queryOne("SELECT ISPRINT FROM BUSBILL WHERE BILLCODE=?", {code})->boolean("ISPRINT");
    }

private Q_SLOTS:
    void init()
    {
        openSession();
        // The warehouse row goes in before the bill that names it.
        con().exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('总仓')");
        m_billCode = addStockOutBill();
        m_messenger.clear();
    }
    void cleanup() { closeSession(); }

    void aKindWithoutTemplatesHasNothingToDo()
    {
        // With no stored templates for the day-sale kind and no report rows, the grid stays empty.
        con().exec("DELETE FROM REPORTS WHERE TYPE=?", {int(PrintKind::btDaySale)});
        ScriptedManager m(*m_session, m_messenger);
        m.setReportRows({});
        QVERIFY(m.ShowReport(PrintKind::btDaySale, QString()));
        QCOMPARE(m.grid()->rowCount(), 0);
        m.run(TemplateManagerDialog::RunMode::Preview);
        m.deleteTemplate();
        m.exportTemplate();
        // Run, delete and export each report the missing record once: three messages, and no
        // preview.
        QCOMPARE(m_messenger.texts("information"),
                 QStringList({"没有报表记录", "没有报表记录", "没有报表记录"}));
        QCOMPARE(m.previews, 0);
    }

    void previewAloneLeavesTheBillUnprinted_printingFromItMarksIt()
    {
        ScriptedManager m(*m_session, m_messenger);
        m.pdf = m_dir.filePath("preview-print.pdf");
        QVERIFY(m.ShowReport(PrintKind::btSXCH, m_billCode));
        QCOMPARE(m.grid()->rowCount(), 1);
        // Set for this first run only and cleared afterwards, so the printing run below exports
        // nothing.
        m.previewExport = m_dir.filePath("from-preview");
        m.run(TemplateManagerDialog::RunMode::Preview);
        QCOMPARE(m.previews, 1);
        QCOMPARE(m.previewPages, 1);
        QCOMPARE(m.exported.size(), 3);
        QVERIFY(pdfText(m.exported[0]).contains("笔记本"));
        // A width above 1000 pixels shows the PNG was rendered as a full page, not an empty image.
        QVERIFY(QImage(m.exported[1]).width() > 1000);
        QVERIFY(QFileInfo(m.exported[2]).size() > 0);
        m.previewExport.clear();
        QVERIFY(!isPrinted(m_billCode));
        QVERIFY(m.closedAfterRun()); // printfclosefrm is 0

        // The second run prints from the preview; the printer is not installed, so askPrinter is
        // reached once and the bill is then marked printed.
        m.printFromPreview = true;
        m.run(TemplateManagerDialog::RunMode::Preview);
        QCOMPARE(m.printDialogs, 1); // the printer "请选择打印机" is not installed: the print dialog asks
        QVERIFY(isPrinted(m_billCode));
        const QString text = pdfText(m.pdf);
        QVERIFY2(text.contains("西湖书店") && text.contains("笔记本") && text.contains(m_billCode),
                 qPrintable(text));
        QVERIFY(m_messenger.texts("error").isEmpty());
    }

    void printModeWithAnUnknownPrinterOpensThePrintDialog()
    {
        ScriptedManager m(*m_session, m_messenger);
        m.pdf = m_dir.filePath("direct.pdf");
        QVERIFY(m.ShowReport(PrintKind::btSXCH, m_billCode));
        // choosePrinter stores the name at once, as reloading the settings shows, before any
        // print.
        m.choosePrinter("已经拆掉的打印机");
        QCOMPARE(PrintSettings::load(m_session->programFolder()).printer, QString("已经拆掉的打印机"));
        m.run(TemplateManagerDialog::RunMode::Print);
        QCOMPARE(m.printDialogs, 1);
        QVERIFY(isPrinted(m_billCode));
        const QString text = pdfText(m.pdf);
        // The amount in capitals is the bill's 10 written out, drawn through the template's
        // capitals function.
        QVERIFY2(text.contains(qvtest::squeezed("合计金额（大写）：壹拾零元零角零分")), qPrintable(text));
    }

    void keepOpenSettingKeepsTheManager()
    {
        ScriptedManager m(*m_session, m_messenger);
        QVERIFY(m.ShowReport(PrintKind::btSXCH, m_billCode));
        // Setting 1 keeps the manager open after a run; a new manager reads the stored value back.
        m.setCloseAfterPrint(true);
        QCOMPARE(PrintSettings::load(m_session->programFolder()).printfclosefrm, 1);
        m.run(TemplateManagerDialog::RunMode::Preview);
        QVERIFY(!m.closedAfterRun());
        ScriptedManager again(*m_session, m_messenger);
        QCOMPARE(again.printfclosefrm, 1);
    }

    void hiddenTemplatesShowOnlyWhenAsked()
    {
        ScriptedManager m(*m_session, m_messenger);
        QVERIFY(m.ShowReport(PrintKind::btSXCH, m_billCode));
        const QString name = m.entries().first().name;
        // Only the grid cell changes; loadList then drops the hidden row until setShowHidden
        // brings it back and stores reportsstate 1.
        m.setVisibleFlag(false);
        QCOMPARE(m.grid()->item(0, 2)->text(), QString("隐藏")); // the list is not reloaded
        m.loadList();
        QCOMPARE(m.grid()->rowCount(), 0);
        m.setShowHidden(true);
        QCOMPARE(m.grid()->rowCount(), 1);
        QCOMPARE(m.grid()->item(0, 1)->text(), name);
        QCOMPARE(m.grid()->item(0, 2)->text(), QString("隐藏"));
        QCOMPARE(PrintSettings::load(m_session->programFolder()).reportsstate, 1);
    }

    void exportAppendsTheExtensionAndImportRoundTrips()
    {
        ScriptedManager m(*m_session, m_messenger);
        QVERIFY(m.ShowReport(PrintKind::btSXCH, m_billCode));
        const QString original = m.entries().first().name;
        // A path without an extension; the export is expected at abc.fr3.
        m.exportPath = m_dir.filePath("abc");
        m.exportTemplate();
        QVERIFY(QFile::exists(m_dir.filePath("abc.fr3")));
        QCOMPARE(m_messenger.last(), "已成功导出到：" + m_dir.filePath("abc.fr3"));

        // the same name is refused, whatever kind holds it
        m.importName = original;
        m.importFile = m_dir.filePath("abc.fr3");
        m_messenger.clear();
        m.importTemplate();
        QCOMPARE(m_messenger.texts("information"),
                 QStringList({"已存在该格式名称，请重新输入另外一个名称。"}));
        // A name held by a label template is refused just like a bill template's.
        m.importName = QString("条码标签 40×30mm"); // a label template's name
        m_messenger.clear();
        m.importTemplate();
        QCOMPARE(m_messenger.last(), QString("已存在该格式名称，请重新输入另外一个名称。"));

        m.importName = "出库单副本";
        m_messenger.clear();
        m.importTemplate();
        QCOMPARE(m_messenger.last(), QString("导入成功，如需更改显示顺序，可点击更改序号进行排序"));
        QCOMPARE(m.grid()->rowCount(), 2);
        TemplateStore store(con());
        // The import stores the file as exported, so the two stored documents are equal byte for
        // byte.
        QCOMPARE(store.document("出库单副本"), store.document(original)); // unchanged, byte for byte
    }

    void damagedImportIsRefusedAndChangesNothing()
    {
        ScriptedManager m(*m_session, m_messenger);
        QVERIFY(m.ShowReport(PrintKind::btSXCH, m_billCode));
        QFile bad(m_dir.filePath("bad.fr3"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Elements left open, so reading the file fails.
        bad.write("<TfrxReport><TfrxReportPage Name=\"P\"><TfrxMasterData");
        bad.close();
        // The row count taken before lets the test prove the failed import added no template.
        const int before = int(con().queryOne("SELECT COUNT(*) AS N FROM REPORTS")->integer("N"));
        m.importName = "坏格式";
        m.importFile = bad.fileName();
        m.importTemplate();
        QVERIFY2(m_messenger.last().startsWith("导入失败："), qPrintable(m_messenger.last()));
        QCOMPARE(m_messenger.lastKind(), QString("error"));
        QCOMPARE(int(con().queryOne("SELECT COUNT(*) AS N FROM REPORTS")->integer("N")), before);
        QCOMPARE(m.grid()->rowCount(), 1);

        m_messenger.clear();
        // This path was never created, so the import reports the missing file.
        m.importFile = m_dir.filePath("gone.fr3");
        m.importTemplate();
        QCOMPARE(m_messenger.last(), QString("选择的格式文件已不存在，请重新选择。"));
    }

    void renameReorderAndDelete()
    {
        ScriptedManager m(*m_session, m_messenger);
        QVERIFY(m.ShowReport(PrintKind::btSXCH, m_billCode));
        // The first changeOrder takes "x" and refuses it; the second takes "7".
        m_messenger.inputs << QString("x") << QString("7");
        m.changeOrder();
        QCOMPARE(m_messenger.last(), QString("不是合法的数字，请输入数字。"));
        m.changeOrder();
        QCOMPARE(m.grid()->item(0, 0)->text(), QString("7"));
        QCOMPARE(TemplateStore(con()).list(int(PrintKind::btSXCH), true).first().orderNo, 7);
        // The surrounding spaces are trimmed before the name is stored.
        m_messenger.inputs << QString("  我的出库单  ");
        m.renameTemplate();
        QCOMPARE(m.grid()->item(0, 1)->text(), QString("我的出库单"));
        QVERIFY(TemplateStore(con()).exists("我的出库单"));
        // Each answer is used by one delete: false cancels and keeps the row, true removes it.
        m_messenger.answers << false;
        m.deleteTemplate();
        QCOMPARE(m.grid()->rowCount(), 1);
        m_messenger.answers << true;
        m.deleteTemplate();
        QCOMPARE(m.grid()->rowCount(), 0);
        QVERIFY(!TemplateStore(con()).exists("我的出库单"));
        // an account set that lost its ready template gets it back when opened; other names stay
        m_session->initVar();
        // One template again: the restored ready form, while the deleted renamed one stays gone.
        QCOMPARE(TemplateStore(con()).list(int(PrintKind::btSXCH), true).size(), 1);
    }

    void labelRowsFollowTheCounts()
    {
        BarcodeLabelDialog dialog(*m_session, m_messenger);
        auto names = std::make_shared<const QStringList>(
            QStringList{"SPCODE", "SPNAME", "SPSN", "SPOUTPRICE", "SPDW"});
        // Product B's code is only spaces, so addProducts takes just A and C.
        const db::Rows products{db::Row(names, {"A", "苹果", "6901234567892", Decimal::parse("5.5"), "斤"}),
                                db::Row(names, {"B", "无码商品", "  ", Decimal::fromInt(1), "个"}),
                                db::Row(names, {"C", "香蕉", "QV-C", Decimal::fromInt(3), "斤"})};
        QCOMPARE(dialog.addProducts(products), 2);
        // Column 8 holds the label count: 3 for A and 2 for C give five rows, A at indexes 0 to 2
        // and C at 3 and 4.
        dialog.grid()->item(0, 8)->setText("3");
        dialog.grid()->item(1, 8)->setText("2");
        const db::Rows labels = dialog.printRows();
        QCOMPARE(labels.size(), 5);
        QCOMPARE(labels[0].text("SpCode"), QString("A"));
        QCOMPARE(labels[2].text("SpCode"), QString("A"));
        QCOMPARE(labels[3].text("SpCode"), QString("C"));
        QCOMPARE(labels[0].decimal("SpOutPrice"), Decimal::parse("5.5"));
        // An empty count prints no labels for C, which leaves A's three.
        dialog.grid()->item(1, 8)->setText("");
        QCOMPARE(dialog.printRows().size(), 3);

        // With no products left, printing gives the kNothing warning and nothing else.
        dialog.clearProducts();
        m_messenger.clear();
        dialog.printClicked();
        QCOMPARE(m_messenger.texts("warning"), QStringList({BarcodeLabelDialog::kNothing}));
    }
};

QTEST_MAIN(TestTemplateManager)
#include "tst_templatemanager.moc"

// The designer's edits without widgets: band heights move the bands below, band kinds change only the
// class, removals and inserts undo to the very document read, names stay unique.
#include "core/Error.h"
#include "services/printing/ReadyTemplates.h"
#include "services/printing/ReportFile.h"
#include "services/printing/TemplateEditor.h"

#include <QTest>

using namespace qv;
using namespace qv::print;

// QtTest runs each private slot as a test case, and each slot ending in _data feeds rows to the
// slot of the same name without the suffix.
class TestTemplateEditor : public QObject
{
    Q_OBJECT

    static QMap<QString, double> bandTops(const TemplateEditor& e)
    {
        // The map is keyed by band name, so two bands with the same name would fold into one
        // entry. The comparisons therefore rely on names being unique.
        QMap<QString, double> out;
        // Only the bands of the first page are read, and each is recorded with its top edge.
        for (const NodePath& b : e.bands(e.pages().first()))
            out.insert(e.node(b)->name(), e.node(b)->top());
        return out;
    }

private Q_SLOTS:
    // A taller band pushes the bands below it down by the difference and leaves those above alone.
    void bandHeightMovesTheBandsBelow()
    {
        // At least three bands are needed so that the changed band, the second, has one band above
        // it and one below it.
        TemplateEditor e(ReadyTemplates::billForm(PrintKind::btSXCH));
        const QList<NodePath> bands = e.bands(e.pages().first());
        QVERIFY(bands.size() >= 3);
        const QMap<QString, double> before = bandTops(e);
        // The node is copied by value before the edit because the pointer from node() shows the
        // new height afterwards, and the original top and height are needed for the expectations.
        const ReportNode second = *e.node(bands[1]);
        e.setBandHeight(bands[1], second.height() + 25);
        const QMap<QString, double> after = bandTops(e);
        for (auto it = before.begin(); it != before.end(); ++it) {
            // A band moves only when its top is strictly below the changed band's top. The changed
            // band keeps its own top because its top is equal, not greater. For example, with tops
            // 0, 60 and 140 and the middle band changed, the result is 0, 60 and 165.
            const double expected = it.value() > second.top() ? it.value() + 25 : it.value();
            QCOMPARE(after.value(it.key()), expected);
        }
        QCOMPARE(e.node(bands[1])->height(), second.height() + 25);
        // A single undo restores every top, so the height change and the shifts below it are one
        // undo step.
        e.undo();
        QCOMPARE(bandTops(e), before);
    }

    // Kind, insert and remove: each one step back to the document as read; written, the document read
    // back is the same.
    void kindInsertRemoveUndo()
    {
        // The template is written and read back first, so the final byte comparison starts from
        // what ReportFile::write produces rather than from the template object itself.
        const QByteArray original = ReportFile::write(ReadyTemplates::billForm(PrintKind::btCKDB));
        TemplateEditor e(ReportFile::read(original));
        const NodePath page = e.pages().first();
        // The new band gets number 1 because no ReportSummary band exists yet in this form.
        const NodePath band = e.insertBand(page, BandKind::ReportSummary, 40);
        QCOMPARE(e.node(band)->type(), QString("TfrxReportSummary"));
        QCOMPARE(e.node(band)->name(), QString("ReportSummary1"));
        // The last argument goes to a different attribute per kind: "Text" for a memo and
        // "Expression" for a barcode.
        const NodePath memo = e.insertObject(band, TemplateEditor::ObjectKind::Memo, QRectF(4, 5, 80, 18), "合计");
        const NodePath code = e.insertObject(band, TemplateEditor::ObjectKind::Barcode, QRectF(100, 0, 120, 40), "<主表.\"BILLCODE\">");
        QCOMPARE(e.node(memo)->attr("Text"), QString("合计"));
        QCOMPARE(e.node(code)->attr("Expression"), QString("<主表.\"BILLCODE\">"));
        // freeName skips the number already taken by the band inserted above.
        QCOMPARE(e.freeName("ReportSummary"), QString("ReportSummary2"));
        // Changing the kind rewrites only the band's type; both objects stay attached to it.
        e.setBandKind(band, BandKind::PageFooter);
        QCOMPARE(e.node(band)->type(), QString("TfrxPageFooter"));
        QCOMPARE(e.objects(band).size(), 2);
        // The barcode's name is taken before the removal, so the check below proves the surviving
        // object is the barcode.
        const QString codeName = e.node(code)->name();
        e.remove(memo);
        QCOMPARE(e.objects(band).size(), 1);
        QCOMPARE(e.node(e.objects(band).first())->name(), codeName);

        // The edited document must come back equal through a write and read, not only the
        // untouched one.
        const QByteArray edited = ReportFile::write(e.document());
        QVERIFY(ReportFile::read(edited) == e.document());
        // Five edits were made: one band insert, two object inserts, one kind change and one
        // removal. canUndo being false after five undos shows that each edit was exactly one step.
        for (int i = 0; i < 5; ++i)
            e.undo();
        QVERIFY(!e.canUndo());
        QCOMPARE(ReportFile::write(e.document()), original);
        // Redoing all five steps must reproduce the edited bytes exactly.
        for (int i = 0; i < 5; ++i)
            e.redo();
        QCOMPARE(ReportFile::write(e.document()), edited);
    }

    // Align to the first object: each case moves or sizes only what it names.
    void align_data()
    {
        // The alignment is carried as an int and cast back to TemplateEditor::Align in align().
        QTest::addColumn<int>("how");
        QTest::addColumn<QRectF>("expected");
        // The second object is (50, 40, 30, 10), the first (10, 20, 100, 16).
        QTest::newRow("left") << int(TemplateEditor::Align::Left) << QRectF(10, 40, 30, 10);
        // Right edges match: the first object ends at 10 + 100 = 110, so the second object's left
        // becomes 110 − 30 = 80.
        QTest::newRow("right") << int(TemplateEditor::Align::Right) << QRectF(80, 40, 30, 10);
        QTest::newRow("top") << int(TemplateEditor::Align::Top) << QRectF(50, 20, 30, 10);
        // Bottom edges match: the first object ends at 20 + 16 = 36, so the second object's top
        // becomes 36 − 10 = 26.
        QTest::newRow("bottom") << int(TemplateEditor::Align::Bottom) << QRectF(50, 26, 30, 10);
        QTest::newRow("same width") << int(TemplateEditor::Align::SameWidth) << QRectF(50, 40, 100, 10);
        QTest::newRow("same height") << int(TemplateEditor::Align::SameHeight) << QRectF(50, 40, 30, 16);
    }
    void align()
    {
        QFETCH(int, how);
        QFETCH(QRectF, expected);
        // The document is built by hand so that both rectangles are known exactly, unlike those of
        // a ready template.
        ReportDocument doc;
        ReportNode& page = doc.addPage("Page1", 210, 297);
        ReportNode& band = ReportDocument::addBand(page, BandKind::MasterData, "MasterData1", 0, 80);
        ReportDocument::addMemo(band, "A", 10, 20, 100, 16, "a");
        ReportDocument::addMemo(band, "B", 50, 40, 30, 10, "b");
        TemplateEditor e(doc);
        // The first path in the list is the reference object, so A stays fixed and B is adjusted.
        e.align({e.pathOf("A"), e.pathOf("B")}, TemplateEditor::Align(how));
        const ReportNode* b = e.node(e.pathOf("B"));
        QCOMPARE(QRectF(b->left(), b->top(), b->width(), b->height()), expected);
        const ReportNode* a = e.node(e.pathOf("A"));
        // Every case also checks that the reference object is left exactly as it was.
        QCOMPARE(QRectF(a->left(), a->top(), a->width(), a->height()), QRectF(10, 20, 100, 16));
    }

    // Each call below names a wrong target: a memo placed on a page instead of a band, a band
    // inserted under a band, and a band given the kind None. Each must throw qv::Error, and
    // canUndo staying false shows that a refused edit leaves no undo step.
    void wrongTargetsAreRefused()
    {
        TemplateEditor e(ReadyTemplates::billForm(PrintKind::btSXCH));
        const NodePath band = e.bands(e.pages().first()).first();
        QVERIFY_THROWS_EXCEPTION(qv::Error, e.insertObject(e.pages().first(), TemplateEditor::ObjectKind::Memo, QRectF(0, 0, 9, 9)));
        QVERIFY_THROWS_EXCEPTION(qv::Error, e.insertBand(band, BandKind::MasterData));
        QVERIFY_THROWS_EXCEPTION(qv::Error, e.setBandKind(band, BandKind::None));
        QVERIFY(!e.canUndo());
    }
};

// QTEST_MAIN creates the application object and runs every private slot of the class.
QTEST_MAIN(TestTemplateEditor)
#include "tst_templateeditor.moc"

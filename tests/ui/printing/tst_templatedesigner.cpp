// The print template designer: editing a ready template through its API and with the mouse, undo and
// redo, saving into the working file, the round trip that changes only what was edited, the engine
// drawing the change, and the manager's design run storing the result in REPORTS over a real account set.
#include "UiFixture.h"

#include "core/Error.h"
#include "services/bills/BillStore.h"
#include "services/printing/ReadyTemplates.h"
#include "services/printing/ReportFile.h"
#include "services/printing/TemplateEditor.h"
#include "services/printing/TemplateStore.h"
#include "services/printing/engine/ReportEngine.h"
#include "services/printing/engine/ReportGraphics.h"
#include "ui/printing/TemplateManagerDialog.h"
#include "ui/printing/designer/DesignCanvas.h"
#include "ui/printing/designer/FieldTree.h"
#include "ui/printing/designer/PropertyPanel.h"
#include "ui/printing/designer/TemplateDesignerDialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::print;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of `after` that differ from `before` (both as the writer lays them out, one element a line).
QList<QByteArray> changedLines(const QByteArray& before, const QByteArray& after)
{
    const QList<QByteArray> a = before.split('\n'), b = after.split('\n');
    QList<QByteArray> out;
    if (a.size() != b.size())
        return b;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            out << b[i];
    return out;
}

QRectF geometry(const TemplateEditor& editor, const QString& name)
{
    const ReportNode* n = editor.node(editor.pathOf(name));
    return n ? QRectF(n->left(), n->top(), n->width(), n->height()) : QRectF();
}

// The drawn item of the first page that shows `text`.
std::optional<PreparedItem> drawn(const ReportDocument& doc, const ReportInput& input, const QString& text)
{
    PreparedReport report;
    try {
        report = ReportEngine::prepare(doc, input);
    } catch (const qv::Error& e) {
        qWarning("%s", qPrintable(e.message()));
        return std::nullopt;
    }
    for (const PreparedItem& item : report.pages.value(0).items)
        if (item.text == text)
            return item;
    return std::nullopt;
}

// The manager with the designer scripted: `work` runs on the open designer in place of the user.
class DesigningManager : public TemplateManagerDialog
{
public:
    using TemplateManagerDialog::TemplateManagerDialog;
    std::function<void(TemplateDesignerDialog&)> work;
    int designs = 0;

protected:
    void showModal() override {}
    void runDesigner(TemplateDesignerDialog& designer) override
    {
        ++designs;
        if (work)
            work(designer);
    }
};

} // namespace

class TestTemplateDesigner : public QObject, public qvtest::SessionFixture
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_working;
    QByteArray m_original;
    ReportInput m_input;

    // A ready stock-out bill form in the working file, as the design run leaves it.
    void writeWorkingFile()
    {
        m_working = m_dir.filePath("temp.fr3");
        ReportFile::writeFile(ReadyTemplates::billForm(PrintKind::btSXCH), m_working);
        m_original = readAll(m_working);
        QVERIFY(!m_original.isEmpty());
    }

private Q_SLOTS:
    void init()
    {
        writeWorkingFile();
        m_input = ReportInput();
        m_input.addTextVariable(" 公司信息", "CompanyName", "西湖文具有限公司");
        for (const char* v : {"CompanyAddress", "CompanyPhone", "CompanyFax"})
            m_input.addTextVariable(" 公司信息", v, QString());
        // the bill form shows the amount in capitals and the warehouse's name
        for (const char* f : {"SmallToBig", "GetDepotName"})
            m_input.addFunction(f, QStringLiteral("function %1(x: real): string;").arg(f),
                                [](const QList<ReportValue>&) { return ReportValue::fromText("零元整"); });
        m_messenger.clear();
    }

    // Move and resize through the API; undo goes back to the very document read, redo forward again; the
    // saved file differs from the one read only in the edited object's line.
    void editUndoRedoAndSaveChangeOnlyTheEditedObject()
    {
        TemplateDesignerDialog d(m_working, m_input, m_messenger);
        TemplateEditor& e = d.editor();
        const ReportDocument read = e.document();
        const QRectF before = geometry(e, "BillTitle");
        QVERIFY(before.width() > 0);

        e.setGeometry(e.pathOf("BillTitle"), before.translated(12, 3));
        e.setGeometry(e.pathOf("BillTitle"), QRectF(before.topLeft() + QPointF(12, 3), before.size() + QSizeF(40, 6)));
        QCOMPARE(geometry(e, "BillTitle"), QRectF(before.topLeft() + QPointF(12, 3), before.size() + QSizeF(40, 6)));
        QVERIFY(e.isModified());
        d.undo();
        QCOMPARE(geometry(e, "BillTitle"), before.translated(12, 3));
        d.undo();
        QVERIFY(e.document() == read);
        QVERIFY(!e.canUndo());
        d.redo();
        d.redo();
        QCOMPARE(geometry(e, "BillTitle"), QRectF(before.topLeft() + QPointF(12, 3), before.size() + QSizeF(40, 6)));
        QVERIFY(!e.canRedo());

        QVERIFY(d.save());
        QVERIFY(!e.isModified());
        const QByteArray saved = readAll(m_working);
        const QList<QByteArray> changed = changedLines(m_original, saved);
        QCOMPARE(changed.size(), 1);
        QVERIFY(changed.first().contains("Name=\"BillTitle\""));

        // Reopened: the change is there, and putting the four numbers back gives the file read, byte for byte.
        ReportDocument reopened = ReportFile::readFile(m_working);
        QCOMPARE(reopened.root().find("BillTitle")->left(), before.left() + 12);
        ReportNode* title = reopened.root().find("BillTitle");
        ReportDocument read0 = ReportFile::read(m_original);
        const ReportNode* original = read0.root().find("BillTitle");
        for (const char* attr : {"Left", "Top", "Width", "Height"})
            title->setAttr(attr, original->attr(attr));
        QCOMPARE(ReportFile::write(reopened), m_original);
    }

    // A drag on the canvas moves the object by the mouse's way divided by the zoom; the corner handle
    // resizes it; each drag is one undo step.
    void mouseDragMovesAndTheHandleResizes_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("100%") << 1.0;
        QTest::newRow("200%") << 2.0;
    }
    void mouseDragMovesAndTheHandleResizes()
    {
        QFETCH(double, zoom);
        TemplateDesignerDialog d(m_working, m_input, m_messenger);
        d.setZoom(zoom);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        DesignCanvas* canvas = d.canvas();
        TemplateEditor& e = d.editor();
        const QRectF before = geometry(e, "BillTitle");

        const QPoint from = canvas->objectRect(e.pathOf("BillTitle")).center().toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas, from + QPoint(int(15 * zoom), int(5 * zoom)));
        QTest::mouseMove(canvas, from + QPoint(int(30 * zoom), int(10 * zoom)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(int(30 * zoom), int(10 * zoom)));
        QCOMPARE(canvas->selection(), QList<NodePath>{e.pathOf("BillTitle")});
        QCOMPARE(geometry(e, "BillTitle"), before.translated(30, 10));

        // the bottom right handle
        const QPoint corner = canvas->objectRect(e.pathOf("BillTitle")).bottomRight().toPoint();
        QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
        QTest::mouseMove(canvas, corner + QPoint(int(20 * zoom), int(8 * zoom)));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(int(20 * zoom), int(8 * zoom)));
        QCOMPARE(geometry(e, "BillTitle"), QRectF(before.topLeft() + QPointF(30, 10), before.size() + QSizeF(20, 8)));

        d.undo();
        QCOMPARE(geometry(e, "BillTitle"), before.translated(30, 10));
        d.undo();
        QCOMPARE(geometry(e, "BillTitle"), before);
        QVERIFY(!e.isModified());
        qvtest::saveShot(&d, QStringLiteral("designer-%1").arg(int(zoom * 100)));
    }

    // The engine draws what the designer saved: the moved title prints where it was put.
    void theEngineDrawsTheSavedChange()
    {
        const QString title = ReportFile::read(m_original).root().find("BillTitle")->attr("Text");
        const auto was = drawn(ReportFile::read(m_original), m_input, title);
        QVERIFY(was.has_value());
        {
            TemplateDesignerDialog d(m_working, m_input, m_messenger);
            TemplateEditor& e = d.editor();
            e.setGeometry(e.pathOf("BillTitle"), geometry(e, "BillTitle").translated(-50, 4));
            QVERIFY(d.save());
        }
        const auto now = drawn(ReportFile::readFile(m_working), m_input, title);
        QVERIFY(now.has_value());
        QCOMPARE(now->rect, was->rect.translated(-50, 4));
    }

    // Bands and objects inserted, aligned and given properties through the windows' own controls; the
    // engine repeats the new data band per row of "从表" with the field the list put into its memo.
    void insertAlignAndEditProperties()
    {
        TemplateDesignerDialog d(m_working, m_input, m_messenger);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        TemplateEditor& e = d.editor();
        DesignCanvas* canvas = d.canvas();

        d.insertBand(BandKind::MasterData);
        const NodePath band = canvas->selection().first();
        QCOMPARE(e.node(band)->type(), QString("TfrxMasterData"));
        auto* ds = qvtest::child<QComboBox>(d.properties(), "propDataSet");
        QVERIFY(ds);
        ds->setCurrentIndex(ds->findData(ReportInput::kDetail));
        Q_EMIT ds->activated(ds->currentIndex());
        QCOMPARE(e.node(band)->attr("DataSetName"), ReportInput::kDetail);

        // two memos placed with the mouse
        const QRectF bandRect = canvas->bandRect(band);
        for (int x : {10, 200}) {
            canvas->setInsertKind(TemplateEditor::ObjectKind::Memo);
            QTest::mouseClick(canvas, Qt::LeftButton, {}, (bandRect.topLeft() + QPointF(x * canvas->zoom(), 6)).toPoint());
        }
        const QList<NodePath> memos = e.objects(band);
        QCOMPARE(memos.size(), 2);
        e.setGeometry(memos[1], QRectF(200, 2, 60, 14));
        canvas->select(memos[0]);
        canvas->select(memos[1], true);
        d.align(TemplateEditor::Align::Top);
        d.align(TemplateEditor::Align::SameWidth);
        QCOMPARE(e.node(memos[1])->top(), e.node(memos[0])->top());
        QCOMPARE(e.node(memos[1])->width(), e.node(memos[0])->width());
        QCOMPARE(e.node(memos[1])->left(), 200.0);

        // the field list fills the selected memo; the property panel sets its alignment and text
        canvas->select(memos[0]);
        auto* field = new QTreeWidgetItem(qvtest::findNode(d.fields(), ReportInput::kDetail), {"SPNAME"});
        field->setData(0, Qt::UserRole + 1, QStringLiteral("[从表.\"SPNAME\"]"));
        QCOMPARE(FieldTree::memoText(field), QString("[从表.\"SPNAME\"]"));
        d.insertText(FieldTree::memoText(field));
        QCOMPARE(e.node(memos[0])->attr("Text"), QString("[从表.\"SPNAME\"]"));
        auto* align = qvtest::child<QComboBox>(d.properties(), "propHAlign");
        QVERIFY(align);
        align->setCurrentIndex(align->findData("haRight"));
        Q_EMIT align->activated(align->currentIndex());
        QCOMPARE(e.node(memos[0])->attr("HAlign"), QString("haRight"));
        canvas->select(memos[1]);
        auto* text = qvtest::child<QPlainTextEdit>(d.properties(), "propText");
        QVERIFY(text);
        text->setPlainText("第[Line#]行");
        QCOMPARE(e.node(memos[1])->attr("Text"), QString("第[Line#]行"));

        // the variables and both datasets are in the list
        QVERIFY(qvtest::findNode(d.fields(), "CompanyName"));
        QVERIFY(qvtest::findNode(d.fields(), ReportInput::kMaster));
        QCOMPARE(FieldTree::memoText(qvtest::findNode(d.fields(), "CompanyName")), QString("[CompanyName]"));
        QVERIFY(qvtest::findNode(d.fields(), "BILLNOTE")); // used by the template's own note

        QVERIFY(d.save());
        const QByteArray saved = readAll(m_working);
        ReportInput in = m_input;
        // every field of "从表" the list offers (the form's own line band uses them too), numbers but SPNAME
        QStringList fields{"SPNAME"};
        QTreeWidgetItem* detail = qvtest::findNode(d.fields(), ReportInput::kDetail);
        for (int i = 0; i < detail->childCount(); ++i)
            if (!fields.contains(detail->child(i)->text(0), Qt::CaseInsensitive))
                fields << detail->child(i)->text(0);
        const auto names = std::make_shared<const QStringList>(fields);
        for (const char* name : {"钢笔", "墨水"}) {
            QList<db::Value> values{db::Value(QString::fromUtf8(name))};
            while (values.size() < fields.size())
                values << db::Value(qint64(1));
            in.detail << db::Row(names, values);
        }
        PreparedReport report;
        try {
            report = ReportEngine::prepare(ReportFile::read(saved), in);
        } catch (const qv::Error& e) {
            QFAIL(qPrintable(e.message()));
        }
        QStringList texts;
        for (const auto& item : report.pages.value(0).items)
            texts << item.text;
        QVERIFY2(texts.contains("钢笔") && texts.contains("墨水") && texts.contains("第2行"), qPrintable(texts.join('|')));
        qvtest::saveShot(&d, "designer-inserted");
    }

    // The manager's "修改格式": the designer edits the working file; what it saved goes into REPORTOBJ;
    // closing it without saving stores the template unchanged, byte for byte.
    void designRunStoresTheResultInReports_data()
    {
        QTest::addColumn<bool>("saveIt");
        QTest::newRow("saved") << true;
        QTest::newRow("closed without saving") << false;
    }
    void designRunStoresTheResultInReports()
    {
        QFETCH(bool, saveIt);
        openSession();
        con().exec("INSERT INTO ZLCKINFO (CKNAME) VALUES ('总仓')");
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
        const QString code = BillStore(con()).saveNew(bill, "admin", QDate(2026, 12, 5));

        DesigningManager m(*m_session, m_messenger);
        QVERIFY(m.ShowReport(PrintKind::btSXCH, code));
        QVERIFY(m.grid()->rowCount() >= 1);
        const QString name = m.entries().first().name;
        TemplateStore store(con());
        const QByteArray stored = ReportFile::write(ReportFile::read(store.document(name)));
        QRectF before;
        m.work = [&](TemplateDesignerDialog& d) {
            // the bill's own fields are offered
            QVERIFY(qvtest::findNode(d.fields(), "BILLCODE"));
            TemplateEditor& e = d.editor();
            before = geometry(e, "BillTitle");
            e.setGeometry(e.pathOf("BillTitle"), before.translated(8, 0));
            if (saveIt)
                d.save();
        };
        m.run(TemplateManagerDialog::RunMode::Design);
        QCOMPARE(m.designs, 1);
        QVERIFY2(m_messenger.texts("error").isEmpty(), qPrintable(m_messenger.texts("error").join('|')));
        QVERIFY(QFile::exists(m_session->programFolder() + "Reports/temp.fr3"));

        const QByteArray after = store.document(name);
        if (!saveIt) {
            QCOMPARE(after, stored);
        } else {
            const QList<QByteArray> changed = changedLines(stored, after);
            QCOMPARE(changed.size(), 1);
            QVERIFY(changed.first().contains("Name=\"BillTitle\""));
            TemplateEditor reread(ReportFile::read(after));
            QCOMPARE(geometry(reread, "BillTitle"), before.translated(8, 0));
        }
        closeSession();
    }

    // The panel shows the properties of what is selected at once (no trip through the event loop is needed
    // for its controls to be there), the first of several selected ones, and the page's when nothing is
    // selected; saving, undoing an insertion and clicking beside the bands never leave it empty.
    void thePropertyPanelAlwaysShowsSomething()
    {
        TemplateDesignerDialog d(m_working, m_input, m_messenger);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        TemplateEditor& e = d.editor();
        DesignCanvas* canvas = d.canvas();
        PropertyPanel* panel = d.properties();
        auto visible = [&](const char* name) {
            QWidget* w = panel->findChild<QWidget*>(QString::fromLatin1(name));
            return w && w->isVisible() && w->window() == &d;
        };
        auto nameShown = [&] {
            auto* edit = panel->findChild<QLineEdit*>("propName");
            return edit && edit->isVisible() ? edit->text() : QString();
        };

        // nothing selected: the page
        QVERIFY(canvas->selection().isEmpty());
        QCOMPARE(panel->shown(), canvas->page());
        QVERIFY(visible("propPaper") && visible("propLeftMargin"));
        QCOMPARE(nameShown(), QString("Page1"));

        canvas->select(e.pathOf("BillTitle"));
        QVERIFY(visible("propText") && visible("propFontColor"));
        QCOMPARE(nameShown(), QString("BillTitle"));
        QVERIFY(!visible("propPaper"));
        QVERIFY(d.save());
        QVERIFY(visible("propText"));
        QCOMPARE(nameShown(), QString("BillTitle"));
        qvtest::saveShot(&d, "designer-saved");

        // several selected: the first
        canvas->select(e.pathOf("CompanyName"), true);
        QCOMPARE(canvas->selection().size(), 2);
        QCOMPARE(nameShown(), QString("BillTitle"));

        // a band
        const NodePath band = TemplateEditor::parentOf(e.pathOf("BillTitle"));
        canvas->select(band);
        QVERIFY(visible("propBandHeight"));
        QCOMPARE(nameShown(), e.node(band)->name());

        // a click on the grey beside the paper selects nothing: the page again
        QTest::mouseClick(canvas, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(canvas->selection().isEmpty());
        QVERIFY(visible("propPaper"));

        // an inserted band is shown; undoing the insertion shows the page
        d.insertBand(BandKind::Child);
        QCOMPARE(panel->shown(), canvas->selection().first());
        QVERIFY(visible("propBandKind"));
        d.undo();
        QVERIFY(canvas->selection().isEmpty());
        QCOMPARE(panel->shown(), canvas->page());
        QVERIFY(visible("propPaper"));

        // the page's own properties are edited there: the paper preset sets both sizes as one step
        auto* paper = panel->findChild<QComboBox*>("propPaper");
        paper->setCurrentIndex(0); // A4
        Q_EMIT paper->activated(0);
        QCOMPARE(e.node(canvas->page())->attr("PaperWidth"), QString("210"));
        QCOMPARE(e.node(canvas->page())->attr("PaperHeight"), QString("297"));
        QVERIFY(visible("propPaper")); // rebuilt, still there
        d.undo();
        QCOMPARE(e.node(canvas->page())->number("PaperHeight"), 140.0);
        QVERIFY(m_messenger.texts("error").isEmpty());
    }

    // Font, fill and frame colours through the colour chooser; "无" takes the fill away; the engine draws
    // the chosen colours.
    void coloursAreChosenWithTheColourChooser()
    {
        TemplateDesignerDialog d(m_working, m_input, m_messenger);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        TemplateEditor& e = d.editor();
        PropertyPanel* panel = d.properties();
        QColor next;
        QList<QColor> offered;
        panel->chooseColor = [&](const QColor& current, QWidget*) {
            offered << current;
            return next;
        };
        const NodePath title = e.pathOf("BillTitle");
        d.canvas()->select(title);
        auto click = [&](const char* name) {
            auto* b = panel->findChild<QToolButton*>(name);
            QVERIFY2(b && b->isVisible() && b->isEnabled(), name);
            b->click();
        };
        next = QColor(200, 10, 30);
        click("propFontColor");
        QCOMPARE(e.node(title)->attr("Font.Color"), QString::number(200 + 10 * 256 + 30 * 65536));
        next = QColor(250, 240, 160);
        click("propFillColor");
        next = QColor(0, 0, 255);
        click("propFrameColor");
        QCOMPARE(e.node(title)->attr("Frame.Color"), QString::number(255 * 65536));
        QCOMPARE(offered.first(), QColor(Qt::black)); // the font colour the template had
        // cancelled: nothing changes
        next = QColor();
        const ReportDocument before = e.document();
        click("propFontColor");
        QVERIFY(e.document() == before);
        QCOMPARE(panel->findChild<QToolButton*>("propFontColor")->text(), QString("#C80A1E"));

        // the canvas shows the colours as they print: the fill inside the title, its text in the chosen red
        const QImage shot = d.canvas()->grab().toImage();
        const QRect r = d.canvas()->objectRect(title).toRect().adjusted(3, 3, -3, -3);
        QCOMPARE(QColor(shot.pixel(r.left() + 1, r.top() + 1)), QColor(250, 240, 160));
        bool red = false;
        for (int y = r.top(); y <= r.bottom() && !red; ++y)
            for (int x = r.left(); x <= r.right() && !red; ++x) {
                const QColor c(shot.pixel(x, y));
                red = c.red() > 150 && c.green() < 90 && c.blue() < 100;
            }
        QVERIFY(red);

        const QString text = e.node(title)->attr("Text");
        auto item = drawn(e.document(), m_input, text);
        QVERIFY(item.has_value());
        QCOMPARE(item->textColor, QColor(200, 10, 30));
        QCOMPARE(item->fill, QColor(250, 240, 160));
        QCOMPARE(item->frameColor, QColor(0, 0, 255));

        click("propFillColorNone");
        QCOMPARE(e.node(title)->attr("Color"), ReportGraphics::kNoColor);
        item = drawn(e.document(), m_input, text);
        QVERIFY(item.has_value());
        QVERIFY(!item->fill.isValid());
        QVERIFY(!panel->findChild<QToolButton*>("propFillColorNone")->isEnabled());
        // one undo step per choice
        d.undo();
        QCOMPARE(e.node(title)->attr("Color"), QString::number(250 + 240 * 256 + 160 * 65536));
        QVERIFY(m_messenger.texts("error").isEmpty());
    }

    // A picture object gets its image from a file chosen in the panel; the document keeps it as the format
    // keeps pictures, the engine and the canvas draw it, and a file that holds no picture is refused
    // without changing anything.
    void aPictureIsLoadedFromAFile()
    {
        QTemporaryDir dir;
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(QColor(10, 120, 200));
        for (int x = 0; x < 20; ++x)
            image.setPixelColor(x, 5, Qt::red);
        const QString png = dir.filePath("logo.png");
        QVERIFY(image.save(png));
        const QString bad = dir.filePath("logo.jpg");
        {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture at all");
        }

        TemplateDesignerDialog d(m_working, m_input, m_messenger);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        TemplateEditor& e = d.editor();
        PropertyPanel* panel = d.properties();
        const NodePath band = TemplateEditor::parentOf(e.pathOf("BillTitle"));
        const NodePath pic = e.insertObject(band, TemplateEditor::ObjectKind::Picture, QRectF(4, 2, 60, 30));
        d.canvas()->select(pic);
        QCOMPARE(panel->findChild<QLabel*>("propPicturePreview")->text(), QString("（无图片）"));

        QString chosen = bad;
        panel->choosePictureFile = [&](QWidget*) { return chosen; };
        const ReportDocument before = e.document();
        panel->findChild<QPushButton*>("propPictureLoad")->click();
        QCOMPARE(m_messenger.texts("warning"), QStringList{"错误信息：不是可用的图片文件：logo.jpg"});
        QVERIFY(e.document() == before);

        m_messenger.clear();
        chosen = png;
        panel->findChild<QPushButton*>("propPictureLoad")->click();
        QVERIFY(m_messenger.texts("error").isEmpty());
        const QString data = e.node(pic)->attr("Picture.PropData");
        // the class name with its length byte, then the PNG file
        QVERIFY2(data.startsWith("0954506E67496D61676589504E47"), qPrintable(data.left(40)));
        const QImage kept = ReportGraphics::picture(data);
        QCOMPARE(kept.size(), QSize(40, 20));
        QCOMPARE(kept.pixelColor(30, 10), QColor(10, 120, 200));
        QCOMPARE(kept.pixelColor(3, 5), QColor(Qt::red));
        QVERIFY(!panel->findChild<QLabel*>("propPicturePreview")->pixmap().isNull());

        // saved and read back unchanged; the engine draws the picture where the object is
        QVERIFY(d.save());
        const ReportDocument reread = ReportFile::readFile(m_working);
        QVERIFY(reread == e.document());
        const PreparedReport report = ReportEngine::prepare(reread, m_input);
        bool found = false;
        for (const PreparedItem& item : report.pages.value(0).items)
            if (item.kind == PreparedItem::Kind::Picture) {
                found = true;
                QCOMPARE(item.picture.size(), QSize(40, 20));
                QCOMPARE(item.rect.size(), QSizeF(60, 30));
            }
        QVERIFY(found);
        // the canvas draws it too: a pixel of the picture's colour inside the object's rectangle
        const QImage shot = d.canvas()->grab().toImage();
        const QRectF r = d.canvas()->objectRect(pic);
        QCOMPARE(QColor(shot.pixel(int(r.center().x()), int(r.bottom() - 3))), QColor(10, 120, 200));
        qvtest::saveShot(&d, "designer-picture");

        panel->findChild<QPushButton*>("propPictureClear")->click();
        QVERIFY(e.node(pic)->attr("Picture.PropData").isEmpty());
        d.undo();
        QCOMPARE(e.node(pic)->attr("Picture.PropData"), data);
    }

    // An object dragged into the band below moves into it: its top then counts from that band's top, its
    // left and size stay, and one undo puts it back where it was, in its own band.
    void dragIntoAnotherBand()
    {
        TemplateDesignerDialog d(m_working, m_input, m_messenger);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        TemplateEditor& e = d.editor();
        DesignCanvas* canvas = d.canvas();
        const ReportDocument read = e.document();
        const NodePath from = e.pathOf("BillTitle");
        const NodePath fromBand = TemplateEditor::parentOf(from);
        const QList<NodePath> bands = e.bands(canvas->page());
        const int at = int(bands.indexOf(fromBand));
        QVERIFY(at >= 0 && at + 1 < bands.size());
        const NodePath toBand = bands[at + 1];
        const QRectF was = geometry(e, "BillTitle");

        // grab it in its middle; let go where its top edge lies 6 units into the next band
        const QRectF objectRect = canvas->objectRect(from);
        const QPoint grab = objectRect.center().toPoint();
        const double dy = canvas->bandRect(toBand).top() + 6 * canvas->zoom() - objectRect.top();
        const QPoint to = grab + QPoint(0, int(std::round(dy)));
        QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
        QTest::mouseMove(canvas, grab + QPoint(0, 10));
        QTest::mouseMove(canvas, to);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);

        const NodePath now = e.pathOf("BillTitle");
        QCOMPARE(TemplateEditor::parentOf(now), toBand);
        QVERIFY(!e.objects(fromBand).contains(now));
        const QRectF moved = geometry(e, "BillTitle");
        QVERIFY2(std::abs(moved.top() - 6) <= 1, qPrintable(QString::number(moved.top())));
        QCOMPARE(moved.left(), was.left());
        QCOMPARE(moved.size(), was.size());
        QCOMPARE(canvas->selection(), QList<NodePath>{now});
        QCOMPARE(d.properties()->shown(), now);
        // the engine prints it in the new band: below the first band's foot
        const QString text = e.node(now)->attr("Text");
        const auto item = drawn(e.document(), m_input, text);
        const auto before = drawn(read, m_input, text);
        QVERIFY(item && before);
        QVERIFY(item->rect.top() > before->rect.top());

        d.undo();
        QVERIFY(e.document() == read);
        QCOMPARE(TemplateEditor::parentOf(e.pathOf("BillTitle")), fromBand);
        d.redo();
        QCOMPARE(TemplateEditor::parentOf(e.pathOf("BillTitle")), toBand);
        // the API refuses a band of another page and a target that is no band
        QVERIFY_THROWS_EXCEPTION(qv::Error, e.moveToBand(e.pathOf("BillTitle"), e.pathOf("CompanyName"), 0));
        QVERIFY(m_messenger.texts("error").isEmpty());
        qvtest::saveShot(&d, "designer-moved-band");
    }

    // Paths that lead nowhere are refused with a message, and leave the document as it was.
    void editsOfNothingAreRefused()
    {
        TemplateEditor e(ReportFile::read(m_original));
        const ReportDocument read = e.document();
        QVERIFY_THROWS_EXCEPTION(qv::Error, e.setGeometry({0, 99, 3}, QRectF(0, 0, 1, 1)));
        QVERIFY_THROWS_EXCEPTION(qv::Error, e.setBandHeight(e.pathOf("BillTitle"), 10)); // an object, not a band
        QVERIFY_THROWS_EXCEPTION(qv::Error, e.remove(NodePath()));
        QVERIFY(e.document() == read);
        QVERIFY(!e.canUndo());
    }
};

QTEST_MAIN(TestTemplateDesigner)
#include "tst_templatedesigner.moc"

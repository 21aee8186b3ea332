/*
 * Draws one page of the template held by TemplateEditor and turns mouse, key and drag-and-drop
 * input into edits of that template. Two coordinate systems meet here: template units (millimetres
 * times kUnitsPerMm) and widget pixels, linked by the kPad border and m_zoom through toUnits and
 * toWidget. Bands sit at the page's content origin and objects are placed relative to their band.
 * A press picks a gesture (insert, resize, move, band height or plain selection), dragTo applies
 * it against the rectangles saved at the press, and release may move dragged objects into the band
 * now under them. Each change ends in edited(), which resizes the canvas and emits
 * documentChanged.
 */
#include "ui/printing/designer/DesignCanvas.h"

#include "services/printing/engine/Barcode.h"
#include "services/printing/engine/PreparedReport.h"
#include "services/printing/engine/ReportEngine.h"
#include "services/printing/engine/ReportGraphics.h"
#include "services/printing/engine/ReportPainter.h"
#include "ui/dialogs/ErrorReport.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace qv {

using print::NodePath;
using print::ReportNode;
using print::TemplateEditor;

// Shared by all canvases. Each press and each arrow key takes a fresh number, and every
// setGeometry, setBandHeight or moveToBand call of that one gesture passes the same number to the
// editor.
int DesignCanvas::s_nextMerge = 1;

namespace {
constexpr double kPad = 20;     // grey border around the paper, pixels
constexpr double kHandle = 6;   // handle size, pixels
constexpr double kBandGrip = 4; // distance from a band's foot that grips it, pixels

const QString kTextMime = QStringLiteral("text/plain");

// Known band types get a Chinese label and unknown types show their raw type name. For example, a
// TfrxMasterData named MasterData1 with DataSetName Goods reads "主数据: MasterData1 (Goods)".
QString bandCaption(const ReportNode& band)
{
    static const QHash<QString, QString> captions{
        {QStringLiteral("TfrxReportTitle"), QStringLiteral("报表标题")},
        {QStringLiteral("TfrxPageHeader"), QStringLiteral("页眉")},
        {QStringLiteral("TfrxColumnHeader"), QStringLiteral("列头")},
        {QStringLiteral("TfrxHeader"), QStringLiteral("数据头")},
        {QStringLiteral("TfrxMasterData"), QStringLiteral("主数据")},
        {QStringLiteral("TfrxDetailData"), QStringLiteral("明细数据")},
        {QStringLiteral("TfrxGroupHeader"), QStringLiteral("分组头")},
        {QStringLiteral("TfrxGroupFooter"), QStringLiteral("分组脚")},
        {QStringLiteral("TfrxFooter"), QStringLiteral("数据脚")},
        {QStringLiteral("TfrxPageFooter"), QStringLiteral("页脚")},
        {QStringLiteral("TfrxReportSummary"), QStringLiteral("报表汇总")},
        {QStringLiteral("TfrxChild"), QStringLiteral("子区域")}};
    QString text = captions.value(band.type(), band.type()) + QStringLiteral(": ") + band.name();
    const QString ds = band.attr(QStringLiteral("DataSetName"));
    if (!ds.isEmpty())
        text += QStringLiteral(" (") + ds + QLatin1Char(')');
    return text;
}

// An object as the designer shows it: what the engine would draw, with the memo's own text in place of
// its values.
std::optional<print::PreparedItem> designItem(const ReportNode& n, const QRectF& rect)
{
    print::PreparedItem item;
    item.rect = rect;
    const QString type = n.type();
    const int frame = n.integer(QStringLiteral("Frame.Typ"), 0);
    // Keeps only the low four bits, one per side. For example, Frame.Typ 21 gives 5.
    item.frameSides = frame & 15;
    item.frameWidth = n.number(QStringLiteral("Frame.Width"), 1);
    item.frameColor = print::ReportGraphics::color(n.attr(QStringLiteral("Frame.Color")), Qt::black);
    item.fill = print::ReportGraphics::color(n.attr(QStringLiteral("Color")));
    if (type == QStringLiteral("TfrxMemoView") || type == QStringLiteral("TfrxSysMemoView")) {
        item.kind = print::PreparedItem::Kind::Text;
        item.text = n.attr(QStringLiteral("Text"));
        // An empty memo bound to a field shows the binding instead. For example, DataSetName Goods
        // and DataField Price give [Goods."Price"].
        if (item.text.isEmpty() && n.has(QStringLiteral("DataField")))
            item.text = QStringLiteral("[%1.\"%2\"]").arg(n.attr(QStringLiteral("DataSetName")),
                                                         n.attr(QStringLiteral("DataField")));
        item.fontFamily = print::ReportEngine::resolveFamily(n.attr(QStringLiteral("Font.Name"), QStringLiteral("宋体")));
        // Clamped to 1..400 points, so a zero or absurd size still yields a drawable font.
        item.fontPoints = std::clamp(TemplateEditor::pointsFor(n), 1.0, 400.0);
        item.textColor = print::ReportGraphics::color(n.attr(QStringLiteral("Font.Color")), Qt::black);
        const int style = n.integer(QStringLiteral("Font.Style"), 0);
        // Font.Style is a bit set: 1 bold, 2 italic, 4 underline, 8 strike-out. For example, 5
        // gives bold and underlined.
        item.bold = style & 1;
        item.italic = style & 2;
        item.underline = style & 4;
        item.strikeOut = style & 8;
        const QString h = n.attr(QStringLiteral("HAlign"));
        // Codes passed to the painter: right 1, center 2, block 3. Any other value, including a
        // missing one, gives 0.
        item.hAlign = h == QStringLiteral("haRight") ? 1 : h == QStringLiteral("haCenter") ? 2 : h == QStringLiteral("haBlock") ? 3 : 0;
        const QString v = n.attr(QStringLiteral("VAlign"));
        item.vAlign = v == QStringLiteral("vaCenter") ? 1 : v == QStringLiteral("vaBottom") ? 2 : 0;
        item.wordWrap = n.flag(QStringLiteral("WordWrap"), true);
        return item;
    }
    if (type == QStringLiteral("TfrxLineView")) {
        item.kind = print::PreparedItem::Kind::Line;
        item.diagonal = n.flag(QStringLiteral("Diagonal"));
        return item;
    }
    if (type == QStringLiteral("TfrxShapeView")) {
        item.kind = print::PreparedItem::Kind::Shape;
        const QString shape = n.attr(QStringLiteral("Shape"));
        item.shape = shape == QStringLiteral("skRoundRectangle") ? 1 : shape == QStringLiteral("skEllipse") ? 2 : 0;
        // Shapes always get all four sides, whatever Frame.Typ says.
        item.frameSides = 15;
        return item;
    }
    if (type == QStringLiteral("TfrxBarCodeView")) {
        item.kind = print::PreparedItem::Kind::Barcode;
        // A missing BarType maps to bcCode128 here, while `bar` below is then empty, so the sample
        // falls through to "12345678".
        item.symbology = print::Barcode::symbologyFor(n.attr(QStringLiteral("BarType"), QStringLiteral("bcCode128")));
        const QString bar = n.attr(QStringLiteral("BarType")).toLower();
        // A sample value the symbology accepts: the expression itself is only known when printing.
        item.text = bar.contains(QStringLiteral("ean13"))  ? QStringLiteral("690123456789")
                    : bar.contains(QStringLiteral("ean8")) ? QStringLiteral("1234567")
                    : bar.contains(QStringLiteral("upc"))  ? QStringLiteral("12345678901")
                                                           : QStringLiteral("12345678");
        item.showText = n.flag(QStringLiteral("ShowText"), true);
        item.fontFamily = print::ReportEngine::resolveFamily(QStringLiteral("Arial"));
        item.frameSides = 0;
        return item;
    }
    if (type == QStringLiteral("TfrxPictureView")) {
        item.kind = print::PreparedItem::Kind::Picture;
        item.picture = print::ReportGraphics::picture(n.attr(QStringLiteral("Picture.PropData")));
        // A picture whose data does not decode falls through to nullopt. So does every type not
        // handled above, and paintObjects draws all of these as a captioned dashed box.
        if (!item.picture.isNull())
            return item;
    }
    return std::nullopt; // a picture without an image is drawn as its frame with a caption
}
} // namespace

// Mouse tracking lets dragTo update the cursor while no button is held. With no pages, m_page
// stays empty and paintEvent draws only the grey background.
DesignCanvas::DesignCanvas(TemplateEditor& editor, Messenger& messenger, QWidget* parent)
    : QWidget(parent), m_editor(editor), m_messenger(messenger)
{
    setObjectName(QStringLiteral("designCanvas"));
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    const auto pages = m_editor.pages();
    if (!pages.isEmpty())
        m_page = pages.first();
}

// The old selection is dropped because its paths belong to the previous page. The widget is then
// resized to the new page's extent.
void DesignCanvas::setPage(const NodePath& page)
{
    m_page = page;
    m_selection.clear();
    updateGeometry();
    resize(sizeHint());
    update();
    Q_EMIT selectionChanged();
}

// Zoom is kept between 25% and 400%.
void DesignCanvas::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, 0.25, 4.0);
    resize(sizeHint());
    updateGeometry();
    update();
}

// Without add, the selection is replaced. An empty path then simply clears it. A path already
// selected is not added twice.
void DesignCanvas::select(const NodePath& path, bool add)
{
    if (!add)
        m_selection.clear();
    if (!path.isEmpty() && !m_selection.contains(path))
        m_selection << path;
    update();
    Q_EMIT selectionChanged();
}

void DesignCanvas::clearSelection()
{
    m_selection.clear();
    update();
    Q_EMIT selectionChanged();
}

// Missing sizes default to 210×297 mm. Landscape swaps the sides only while the width is smaller,
// so a page already stored wide stays as it is. For example, 210×297 in poLandscape becomes
// 297×210 mm before scaling to units.
QRectF DesignCanvas::paperUnits() const
{
    const ReportNode* p = m_editor.node(m_page);
    if (!p)
        return {};
    double w = p->number(QStringLiteral("PaperWidth"), 210), h = p->number(QStringLiteral("PaperHeight"), 297);
    if (p->attr(QStringLiteral("Orientation")) == QStringLiteral("poLandscape") && w < h)
        std::swap(w, h);
    return QRectF(0, 0, w * print::kUnitsPerMm, h * print::kUnitsPerMm);
}

// The left and top margins, converted from millimetres to units. Bands are offset from this point.
QPointF DesignCanvas::contentOrigin() const
{
    const ReportNode* p = m_editor.node(m_page);
    if (!p)
        return {};
    return QPointF(p->number(QStringLiteral("LeftMargin")), p->number(QStringLiteral("TopMargin"))) * print::kUnitsPerMm;
}

// A band's left and top are relative to the content origin. Its width is always the page's content
// width, not any width of the band's own.
QRectF DesignCanvas::bandUnits(const NodePath& band) const
{
    const ReportNode* b = m_editor.node(band);
    if (!b)
        return {};
    const QPointF o = contentOrigin();
    return QRectF(o.x() + b->left(), o.y() + b->top(), m_editor.pageContentWidth(m_page), b->height());
}

// An object's left and top are relative to its parent band.
QRectF DesignCanvas::objectUnits(const NodePath& object) const
{
    const ReportNode* n = m_editor.node(object);
    if (!n)
        return {};
    const QRectF b = bandUnits(TemplateEditor::parentOf(object));
    return QRectF(b.left() + n->left(), b.top() + n->top(), n->width(), n->height());
}

// Inverse of toWidget. For example, at zoom 2 the pixel (60,40) maps to ((60-20)/2, (40-20)/2) =
// (20,10) units.
QPointF DesignCanvas::toUnits(const QPointF& w) const
{
    return (w - QPointF(kPad, kPad)) / m_zoom;
}

QPointF DesignCanvas::toWidget(const QPointF& u) const
{
    return u * m_zoom + QPointF(kPad, kPad);
}

QRectF DesignCanvas::bandRect(const NodePath& band) const
{
    const QRectF u = bandUnits(band);
    return QRectF(toWidget(u.topLeft()), u.size() * m_zoom);
}

QRectF DesignCanvas::objectRect(const NodePath& object) const
{
    const QRectF u = objectUnits(object);
    return QRectF(toWidget(u.topLeft()), u.size() * m_zoom);
}

// The height covers at least the paper and grows to the lowest band's bottom, so bands running
// past the paper can still be reached. For example, paper height 1000 units, a band ending at 1200
// and zoom 0.5 give 1200*0.5+40 = 640 pixels.
QSize DesignCanvas::sizeHint() const
{
    QRectF paper = paperUnits();
    double bottom = paper.height();
    for (const NodePath& b : m_editor.bands(m_page))
        bottom = std::max(bottom, bandUnits(b).bottom());
    return QSize(int(paper.width() * m_zoom + 2 * kPad), int(bottom * m_zoom + 2 * kPad));
}

// Returns the first band in the editor's order whose rectangle holds the pixel, or an empty path.
NodePath DesignCanvas::bandAt(const QPointF& w) const
{
    for (const NodePath& b : m_editor.bands(m_page))
        if (bandRect(b).contains(w))
            return b;
    return {};
}

NodePath DesignCanvas::objectAt(const QPointF& w) const
{
    // The topmost is the last drawn.
    const auto bands = m_editor.bands(m_page);
    for (auto b = bands.rbegin(); b != bands.rend(); ++b) {
        const auto objects = m_editor.objects(*b);
        for (auto o = objects.rbegin(); o != objects.rend(); ++o)
            if (objectRect(*o).normalized().adjusted(-2, -2, 2, 2).contains(w))
                return *o;
    }
    return {};
}

// Eight handles, clockwise from the top-left: 0 top-left, 1 top-middle, 2 top-right, 3
// right-middle, 4 bottom-right, 5 bottom-middle, 6 bottom-left, 7 left-middle. dragTo's cursor and
// resize choices rely on this order.
QList<QRectF> DesignCanvas::handles(const QRectF& r) const
{
    const double h = kHandle;
    const QList<QPointF> points{r.topLeft(),    QPointF(r.center().x(), r.top()),    r.topRight(),
                                QPointF(r.right(), r.center().y()), r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                                r.bottomLeft(), QPointF(r.left(), r.center().y())};
    QList<QRectF> out;
    for (const QPointF& p : points)
        out << QRectF(p.x() - h / 2, p.y() - h / 2, h, h);
    return out;
}

// Handles exist only when exactly one node is selected and that node is an object, not a band.
// Otherwise the result is -1.
int DesignCanvas::handleAt(const QPointF& w) const
{
    if (m_selection.size() != 1 || !m_editor.node(m_selection.first()) ||
        print::nodeRole(m_editor.node(m_selection.first())->type()) != print::NodeRole::Object)
        return -1;
    const auto hs = handles(objectRect(m_selection.first()));
    for (int i = 0; i < hs.size(); ++i)
        if (hs[i].adjusted(-2, -2, 2, 2).contains(w))
            return i;
    return -1;
}

// Objects are collected into a PreparedPage in template units, so ReportPainter draws them as it
// does for a real page. The translate and scale below map those units onto the widget.
void DesignCanvas::paintObjects(QPainter& p) const
{
    print::PreparedPage page;
    QList<QPair<QRectF, QString>> pictures;
    for (const NodePath& b : m_editor.bands(m_page))
        for (const NodePath& o : m_editor.objects(b)) {
            const ReportNode* n = m_editor.node(o);
            if (auto item = designItem(*n, objectUnits(o)))
                page.items << *item;
            else
                pictures << qMakePair(objectUnits(o), n->name());
        }
    p.save();
    p.translate(kPad, kPad);
    p.scale(m_zoom, m_zoom);
    print::ReportPainter::paintPage(p, page);
    p.setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
    for (const auto& [r, name] : pictures) {
        p.drawRect(r);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("图片 ") + name);
    }
    p.restore();
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The grey area beyond the paper, matching the kPad border.
    p.fillRect(rect(), QColor(0xB0, 0xB0, 0xB0));
    if (!m_editor.node(m_page))
        return;
    const QRectF paper = paperUnits();
    p.fillRect(QRectF(toWidget(paper.topLeft()), paper.size() * m_zoom), Qt::white);
    // margins
    const ReportNode* pg = m_editor.node(m_page);
    const QPointF o = contentOrigin();
    const double right = pg->number(QStringLiteral("RightMargin")) * print::kUnitsPerMm;
    const double bottom = pg->number(QStringLiteral("BottomMargin")) * print::kUnitsPerMm;
    p.setPen(QPen(QColor(200, 200, 200), 1, Qt::DotLine));
    // Dotted rectangle of the printable area: the paper less its four margins.
    p.drawRect(QRectF(toWidget(o), (QSizeF(paper.width() - o.x() - right, paper.height() - o.y() - bottom)) * m_zoom));

    // bands
    QFont caption(QStringLiteral("Noto Sans CJK SC"));
    // Captions use a fixed pixel size, so they do not scale with the zoom.
    caption.setPixelSize(10);
    p.setFont(caption);
    for (const NodePath& b : m_editor.bands(m_page)) {
        const QRectF r = bandRect(b);
        const bool selected = m_selection.contains(b);
        // A selected band is tinted orange; the others pale blue.
        p.fillRect(r, selected ? QColor(255, 236, 200) : QColor(240, 245, 252));
        p.setPen(QPen(QColor(150, 170, 200), 1, Qt::DashLine));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.setPen(QColor(110, 130, 170));
        p.drawText(r.adjusted(2, 1, -2, 0), Qt::AlignLeft | Qt::AlignTop, bandCaption(*m_editor.node(b)));
    }

    paintObjects(p);

    // outlines of objects without a frame, then the selection
    p.setPen(QPen(QColor(190, 190, 190), 0, Qt::DotLine));
    p.setBrush(Qt::NoBrush);
    for (const NodePath& b : m_editor.bands(m_page))
        for (const NodePath& obj : m_editor.objects(b))
            p.drawRect(objectRect(obj));
    for (const NodePath& s : m_selection) {
        const ReportNode* n = m_editor.node(s);
        if (!n || print::nodeRole(n->type()) != print::NodeRole::Object)
            continue;
        const QRectF r = objectRect(s);
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DashLine));
        p.drawRect(r);
        // Handles appear only for a single selection, matching handleAt.
        if (m_selection.size() == 1) {
            p.setPen(QColor(0, 60, 160));
            for (const QRectF& h : handles(r))
                p.fillRect(h, QColor(0, 90, 200));
        }
    }
}

namespace {
// Caption passed to guarded by each input handler below.
const QString kEditFailed = QStringLiteral("错误信息：");
}

// Each input handler hands its work to guarded with the messenger and kEditFailed, instead of
// running it directly.
void DesignCanvas::mousePressEvent(QMouseEvent* e)
{
    guarded(m_messenger, kEditFailed, [&] { press(e); });
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* e)
{
    guarded(m_messenger, kEditFailed, [&] { dragTo(e); });
}

void DesignCanvas::keyPressEvent(QKeyEvent* e)
{
    guarded(m_messenger, kEditFailed, [&] { key(e); });
}

void DesignCanvas::dropEvent(QDropEvent* e)
{
    guarded(m_messenger, kEditFailed, [&] { drop(e); });
}

// Only the left button starts a gesture. The fresh merge number taken here is shared by all edits
// until the next press.
void DesignCanvas::press(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    setFocus();
    const QPointF pos = e->position();
    m_pressUnits = toUnits(pos);
    m_drag = Drag::None;
    m_moved = false;
    m_merge = s_nextMerge++;

    // Insert mode is one-shot: it is cleared after one object is placed. A press outside every
    // band leaves it armed and does nothing.
    if (m_insert) {
        const NodePath band = bandAt(pos);
        if (!band.isEmpty()) {
            const QRectF b = bandUnits(band);
            const QPointF at = m_pressUnits - b.topLeft();
            const auto kind = *m_insert;
            QSizeF size(100, 20);
            if (kind == TemplateEditor::ObjectKind::Line)
                size = QSizeF(100, 0);
            else if (kind == TemplateEditor::ObjectKind::Barcode)
                size = QSizeF(150, 50);
            else if (kind == TemplateEditor::ObjectKind::Picture || kind == TemplateEditor::ObjectKind::Shape)
                size = QSizeF(60, 40);
            const QString text = kind == TemplateEditor::ObjectKind::Barcode ? QStringLiteral("'12345678'") : QString();
            const NodePath added = m_editor.insertObject(band, kind, QRectF(QPointF(std::round(at.x()), std::round(at.y())), size), text);
            m_insert.reset();
            select(added);
            edited();
        }
        return;
    }

    // Priority: a resize handle, then an object, then a band's foot, then the band body, then
    // empty space, which clears the selection.
    m_handle = handleAt(pos);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
    } else if (const NodePath obj = objectAt(pos); !obj.isEmpty()) {
        const bool add = e->modifiers() & Qt::ShiftModifier;
        // Pressing an already selected object without Shift keeps a multi-selection, so the whole
        // group moves. Shift adds the object.
        if (!m_selection.contains(obj) || add)
            select(obj, add);
        m_drag = Drag::Move;
    } else {
        // a band's foot changes its height; elsewhere in a band selects it
        for (const NodePath& b : m_editor.bands(m_page)) {
            const QRectF r = bandRect(b);
            // Within kBandGrip pixels of a band's bottom line. The first such band in order wins,
            // and its starting height is kept for dragTo.
            if (pos.x() >= r.left() && pos.x() <= r.right() && std::abs(pos.y() - r.bottom()) <= kBandGrip) {
                m_drag = Drag::BandHeight;
                m_dragBand = b;
                m_startHeight = m_editor.node(b)->height();
                return;
            }
        }
        const NodePath band = bandAt(pos);
        if (band.isEmpty())
            clearSelection();
        else
            select(band);
        return;
    }
    // Start rectangles are stored index-for-index with m_selection, bands included. Move and
    // Resize compute from these, not from the current geometry.
    m_startRects.clear();
    for (const NodePath& s : m_selection) {
        const ReportNode* n = m_editor.node(s);
        m_startRects << QRectF(n->left(), n->top(), n->width(), n->height());
    }
}

// With no gesture active, only the cursor changes, chosen by the handle index or by an object
// under the pointer.
void DesignCanvas::dragTo(QMouseEvent* e)
{
    const QPointF pos = e->position();
    if (m_drag == Drag::None) {
        // the cursor tells what a press would grip
        const int h = handleAt(pos);
        Qt::CursorShape shape = Qt::ArrowCursor;
        if (h == 0 || h == 4)
            shape = Qt::SizeFDiagCursor;
        else if (h == 2 || h == 6)
            shape = Qt::SizeBDiagCursor;
        else if (h == 1 || h == 5)
            shape = Qt::SizeVerCursor;
        else if (h == 3 || h == 7)
            shape = Qt::SizeHorCursor;
        else if (!objectAt(pos).isEmpty())
            shape = Qt::SizeAllCursor;
        setCursor(shape);
        return;
    }
    // The offset from the press point in units, rounded to whole units. For example, at zoom 2 a
    // 7-pixel move gives 3.5, which std::round makes 4.
    const QPointF d = toUnits(pos) - m_pressUnits;
    const double dx = std::round(d.x()), dy = std::round(d.y());
    if (m_drag == Drag::BandHeight) {
        // The band's height never goes below 0.
        m_editor.setBandHeight(m_dragBand, std::max(0.0, m_startHeight + dy), m_merge);
    } else if (m_drag == Drag::Move) {
        if (dx == 0 && dy == 0)
            return;
        // Only objects move; selected bands keep their place.
        for (int i = 0; i < m_selection.size() && i < m_startRects.size(); ++i)
            if (print::nodeRole(m_editor.node(m_selection[i])->type()) == print::NodeRole::Object)
                m_editor.setGeometry(m_selection[i], m_startRects[i].translated(dx, dy), m_merge);
        m_moved = true;
    } else if (m_drag == Drag::Resize && !m_startRects.isEmpty()) {
        QRectF r = m_startRects.first();
        const bool line = m_editor.node(m_selection.first())->type() == QStringLiteral("TfrxLineView");
        // Left edge for handles 0, 6 and 7; right edge for 2, 3 and 4; top for 0, 1 and 2; bottom
        // for 4, 5 and 6. Each edge stops minSize short of the opposite one. For example, left 10,
        // right 50, handle 7 and dx 45 give a left of min(55, 49) = 49.
        const double minSize = line ? 0 : 1;
        if (m_handle == 0 || m_handle == 6 || m_handle == 7)
            r.setLeft(std::min(r.left() + dx, r.right() - minSize));
        if (m_handle == 2 || m_handle == 3 || m_handle == 4)
            r.setRight(std::max(r.right() + dx, r.left() + minSize));
        if (m_handle == 0 || m_handle == 1 || m_handle == 2)
            r.setTop(std::min(r.top() + dy, r.bottom() - minSize));
        if (m_handle == 4 || m_handle == 5 || m_handle == 6)
            r.setBottom(std::max(r.bottom() + dy, r.top() + minSize));
        m_editor.setGeometry(m_selection.first(), r, m_merge);
    }
    edited();
}

// Always ends the gesture. Only a move that actually changed a position leads to rehoming.
void DesignCanvas::mouseReleaseEvent(QMouseEvent*)
{
    const bool moved = m_drag == Drag::Move && m_moved;
    m_drag = Drag::None;
    m_handle = -1;
    m_moved = false;
    if (moved)
        guarded(m_messenger, kEditFailed, [&] { rehomeDragged(); });
}

// After a move, an object whose top edge now lies in another band is moved into it. Its new top is
// measured from that band. The target is the last band whose vertical span holds the top edge and
// whose width, with 1 unit of slack, holds the object's centre.
void DesignCanvas::rehomeDragged()
{
    // By name: moving one object out of its band changes the paths of the objects after it.
    QStringList names;
    for (const NodePath& s : m_selection)
        if (const ReportNode* n = m_editor.node(s); n && print::nodeRole(n->type()) == print::NodeRole::Object)
            names << n->name();
    bool changed = false;
    for (const QString& name : names) {
        const NodePath path = m_editor.pathOf(name);
        const QRectF r = objectUnits(path);
        // the band under the middle of the object's top edge
        NodePath target;
        for (const NodePath& b : m_editor.bands(m_page)) {
            const QRectF br = bandUnits(b);
            if (r.top() >= br.top() && r.top() < br.bottom() && r.center().x() >= br.left() - 1 &&
                r.center().x() <= br.right() + 1)
                target = b;
        }
        if (target.isEmpty() || target == TemplateEditor::parentOf(path))
            continue;
        m_editor.moveToBand(path, target, std::round(r.top() - bandUnits(target).top()), m_merge);
        changed = true;
    }
    // When no object changed band, the selection and paths stay valid and nothing more is
    // signalled.
    if (!changed)
        return;
    m_selection.clear();
    // The selection is rebuilt from the names, because the moves shifted the paths.
    for (const QString& name : names)
        m_selection << m_editor.pathOf(name);
    edited();
    Q_EMIT selectionChanged();
}

void DesignCanvas::key(QKeyEvent* e)
{
    QList<NodePath> objects;
    for (const NodePath& s : m_selection)
        if (m_editor.node(s) && print::nodeRole(m_editor.node(s)->type()) == print::NodeRole::Object)
            objects << s;
    // Delete removes every selected node, bands included.
    if (e->key() == Qt::Key_Delete && !m_selection.isEmpty()) {
        // later paths first, so that removing one does not move the others
        QList<NodePath> gone = m_selection;
        std::sort(gone.begin(), gone.end(), [](const NodePath& a, const NodePath& b) { return b < a; });
        for (const NodePath& s : gone)
            m_editor.remove(s);
        clearSelection();
        edited();
        return;
    }
    int dx = 0, dy = 0;
    // Arrows step by one unit. Any other key goes to QWidget's default handling.
    switch (e->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: QWidget::keyPressEvent(e); return;
    }
    // With Shift, the width or height changes by one instead, so Shift+Left narrows by one unit.
    // Each key press is its own merge number.
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    const int merge = s_nextMerge++;
    for (const NodePath& o : objects) {
        const ReportNode* n = m_editor.node(o);
        QRectF r(n->left(), n->top(), n->width(), n->height());
        if (resize)
            r.setSize(r.size() + QSizeF(dx, dy));
        else
            r.translate(dx, dy);
        m_editor.setGeometry(o, r, merge);
    }
    if (!objects.isEmpty())
        edited();
}

void DesignCanvas::dragEnterEvent(QDragEnterEvent* e)
{
    // Any text is accepted on entry. dragMoveEvent then limits drops to points over a band.
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasText() && !bandAt(e->position()).isEmpty())
        e->acceptProposedAction();
    else
        e->ignore();
}

// Text dropped on a TfrxMemoView is appended to its Text. Elsewhere in a band it becomes a new
// 120×20 memo at the drop point. Outside every band the drop is not accepted and nothing changes.
void DesignCanvas::drop(QDropEvent* e)
{
    const QString text = e->mimeData()->text();
    const QPointF pos = e->position();
    const NodePath obj = objectAt(pos);
    if (!obj.isEmpty() && m_editor.node(obj)->type() == QStringLiteral("TfrxMemoView")) {
        m_editor.setAttr(obj, QStringLiteral("Text"), m_editor.node(obj)->attr(QStringLiteral("Text")) + text);
        select(obj);
    } else {
        const NodePath band = bandAt(pos);
        if (band.isEmpty())
            return;
        const QPointF at = toUnits(pos) - bandUnits(band).topLeft();
        select(m_editor.insertObject(band, TemplateEditor::ObjectKind::Memo,
                                     QRectF(std::round(at.x()), std::round(at.y()), 120, 20), text));
    }
    e->acceptProposedAction();
    edited();
}

// Called after each change of the template, so size, picture and listeners stay in step with the
// editor.
void DesignCanvas::edited()
{
    // a drag may have moved bands: the canvas may need to grow
    resize(sizeHint());
    update();
    Q_EMIT documentChanged();
}

} // namespace qv

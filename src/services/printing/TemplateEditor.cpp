/*
 * Holds one report document and applies the designer's edits to it as undoable steps. Lookups turn
 * a NodePath of child indices into a node. Each edit first checks its target with require or node,
 * then calls step to push a whole copy of the document onto the undo list, and only after that
 * reaches the node through mutableNode, so the kept copy stays as it was. Edits that share a
 * non-zero merge id push only once, so a drag undoes in one step. m_saved holds the last saved
 * copy for isModified, and undo and redo swap whole documents between the two lists.
 */
#include "services/printing/TemplateEditor.h"

#include "core/Error.h"

#include <algorithm>
#include <cmath>

namespace qv::print {

namespace {
// Attribute names for geometry, shared by setGeometry, restack, align and the inserts so that each
// writes the same keys.
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");

// Sets a number only when it differs, so that an untouched "18.89765" is never rewritten. Geometry keeps
// the precision it was read with: a drag moves by whole units and leaves the fraction as it was.
void setIfChanged(ReportNode& n, const QString& name, double value)
{
    // A missing attribute is always written; an existing one is rewritten only when it moves by
    // more than 1e-6, so 18.89765 set to 18.8976501 stays as read.
    if (!n.has(name) || std::abs(n.number(name) - value) > 1e-6)
        n.setNumber(name, value);
}
} // namespace

// The saved copy starts equal to the document, so a freshly opened editor reports no modification.
TemplateEditor::TemplateEditor(ReportDocument document) : m_doc(std::move(document)), m_saved(m_doc) {}

void TemplateEditor::reset(ReportDocument document)
{
    m_doc = std::move(document);
    // Taking the new document as saved makes isModified false; clearing both lists and the merge
    // id means no undo reaches the old document and the next drag starts a fresh step.
    m_saved = m_doc;
    m_undo.clear();
    m_redo.clear();
    m_lastMerge = 0;
}

const ReportNode* TemplateEditor::node(const NodePath& path) const
{
    const ReportNode* n = &m_doc.root();
    for (int i : path) {
        // Any index out of range gives nullptr; an empty path never enters the loop and yields the
        // root itself.
        if (i < 0 || i >= n->children().size())
            return nullptr;
        n = &n->children()[i];
    }
    return n;
}

// Walks with the non-const accessors, so that the lists on the way detach from the copies kept for undo.
ReportNode* TemplateEditor::mutableNode(const NodePath& path)
{
    // The const walk checks the whole path first, so the non-const walk below never indexes out of
    // range.
    if (!node(path))
        return nullptr;
    ReportNode* n = &m_doc.root();
    for (int i : path)
        n = &n->children()[i];
    return n;
}

ReportNode& TemplateEditor::require(const NodePath& path, NodeRole role)
{
    ReportNode* n = mutableNode(path);
    // The empty path is refused even when the root's role matches, so edits never target the root.
    if (!n || path.isEmpty() || nodeRole(n->type()) != role)
        throw Error(QStringLiteral("格式中没有这个对象。"), Error::Kind::Invalid);
    return *n;
}

NodePath TemplateEditor::pathOf(const QString& name) const
{
    // The walk compares only descendants, never the root's own name, and the empty path it returns
    // is what callers read as not found.
    if (name.isEmpty())
        return {};
    // Depth first, as ReportNode::find.
    std::function<bool(const ReportNode&, NodePath&)> walk = [&](const ReportNode& n, NodePath& path) {
        for (int i = 0; i < n.children().size(); ++i) {
            // Each index is pushed before its child is tested and popped when neither the child
            // nor its subtree matches, so on success the path holds exactly the indices to the
            // first match.
            path << i;
            if (n.children()[i].name() == name || walk(n.children()[i], path))
                return true;
            path.removeLast();
        }
        return false;
    };
    NodePath path;
    return walk(m_doc.root(), path) ? path : NodePath();
}

QList<NodePath> TemplateEditor::pages() const
{
    QList<NodePath> out;
    const auto& children = m_doc.root().children();
    for (int i = 0; i < children.size(); ++i)
        if (nodeRole(children[i].type()) == NodeRole::Page)
            out << NodePath{i};
    return out;
}

QList<NodePath> TemplateEditor::bands(const NodePath& page) const
{
    QList<NodePath> out;
    const ReportNode* p = node(page);
    if (!p)
        return out;
    for (int i = 0; i < p->children().size(); ++i)
        if (nodeRole(p->children()[i].type()) == NodeRole::Band)
            out << (NodePath(page) << i);
    // Sorting the paths by top changes only the list order, not the child indices inside each
    // path; the stable sort keeps bands with equal tops in file order.
    std::stable_sort(out.begin(), out.end(),
                     [this](const NodePath& a, const NodePath& b) { return node(a)->top() < node(b)->top(); });
    return out;
}

QList<NodePath> TemplateEditor::objects(const NodePath& band) const
{
    QList<NodePath> out;
    const ReportNode* b = node(band);
    if (!b)
        return out;
    // Children of any other role are skipped, but each listed path keeps the child's real index
    // among all children.
    for (int i = 0; i < b->children().size(); ++i)
        if (nodeRole(b->children()[i].type()) == NodeRole::Object)
            out << (NodePath(band) << i);
    return out;
}

NodePath TemplateEditor::parentOf(const NodePath& path)
{
    NodePath p = path;
    // Drops the last index, e.g. {0,2,5} gives {0,2}; an empty path stays empty.
    if (!p.isEmpty())
        p.removeLast();
    return p;
}

double TemplateEditor::pageContentWidth(const NodePath& page) const
{
    const ReportNode* p = node(page);
    if (!p)
        return 0;
    const double paperW = p->number(QStringLiteral("PaperWidth"), 210);
    const double paperH = p->number(QStringLiteral("PaperHeight"), 297);
    // In landscape the longer paper side is the width, so a page stored as 210 by 297 counts as
    // 297 wide; with margins of 10 and 10 that leaves 277 mm before conversion by kUnitsPerMm.
    const bool landscape = p->attr(QStringLiteral("Orientation")) == QStringLiteral("poLandscape");
    const double w = (landscape ? std::max(paperW, paperH) : paperW) - p->number(QStringLiteral("LeftMargin")) -
                     p->number(QStringLiteral("RightMargin"));
    return w * kUnitsPerMm;
}

void TemplateEditor::step(int merge)
{
    // A non-zero merge equal to the last one joins the running step and pushes nothing; merge 0
    // never joins, and an empty undo list always takes a snapshot.
    if (merge != 0 && merge == m_lastMerge && !m_undo.isEmpty())
        return; // the same drag or typing goes on: its first state is already kept
    m_undo.append(m_doc);
    // At most kUndoDepth snapshots are kept, the oldest dropped first; any new step clears redo,
    // so redo is unavailable after a fresh edit.
    if (m_undo.size() > kUndoDepth)
        m_undo.removeFirst();
    m_redo.clear();
    m_lastMerge = merge;
}

void TemplateEditor::setGeometry(const NodePath& object, const QRectF& rect, int merge)
{
    // Validation comes before step(), so a bad path throws without leaving an undo entry.
    require(object, NodeRole::Object);
    step(merge);
    ReportNode& n = *mutableNode(object);
    setIfChanged(n, kLeft, rect.left());
    setIfChanged(n, kTop, rect.top());
    // A line may have no width or no height; other objects keep at least one unit.
    const bool line = n.type() == QStringLiteral("TfrxLineView");
    // E.g. a memo given width 0.4 is stored as 1, while a line keeps a width of 0.
    setIfChanged(n, kWidth, line ? rect.width() : std::max(1.0, rect.width()));
    setIfChanged(n, kHeight, line ? rect.height() : std::max(1.0, rect.height()));
}

void TemplateEditor::setAttr(const NodePath& path, const QString& name, const QString& value, int merge)
{
    ReportNode* n = mutableNode(path);
    if (!n || path.isEmpty())
        throw Error(QStringLiteral("格式中没有这个对象。"), Error::Kind::Invalid);
    // An unchanged value returns before step(), so repeated identical sets add no undo entries;
    // any node but the root may be set.
    if (n->has(name) && n->attr(name) == value)
        return;
    step(merge);
    // Looked up again rather than reusing n, because after step() the lists are shared with the
    // kept copy again, the same reason insertBand gives.
    mutableNode(path)->setAttr(name, value);
}

void TemplateEditor::restack(const NodePath& page, double from, double delta)
{
    for (const NodePath& b : bands(page)) {
        ReportNode& n = *mutableNode(b);
        // Every band whose top lies at or below `from` (with a 0.01 tolerance) moves by delta;
        // e.g. a band at top 50 and height 20 grown to 30 has foot 70, so bands with top 69.99 or
        // more move down by 10.
        if (n.top() >= from - 0.01)
            n.setNumber(kTop, n.top() + delta);
    }
}

void TemplateEditor::setBandHeight(const NodePath& band, double height, int merge)
{
    const ReportNode& b = require(band, NodeRole::Band);
    // Negative heights become 0, and a change under 1e-6 returns without a step.
    height = std::max(0.0, height);
    const double old = b.height();
    if (std::abs(old - height) < 1e-6)
        return;
    step(merge);
    // The foot uses the old height, so the bands that sat below the band's old bottom are the ones
    // moved.
    const double foot = b.top() + old;
    restack(parentOf(band), foot, height - old);
    mutableNode(band)->setNumber(kHeight, height);
}

void TemplateEditor::setBandKind(const NodePath& band, BandKind kind)
{
    const ReportNode& b = require(band, NodeRole::Band);
    const QString type = bandTypeName(kind);
    // BandKind::None or a kind without a class name is refused; a kind change always takes its own
    // step and never merges.
    if (kind == BandKind::None || type.isEmpty())
        throw Error(QStringLiteral("没有这种区域。"), Error::Kind::Invalid);
    if (b.type() == type)
        return;
    step(0);
    mutableNode(band)->setType(type);
}

NodePath TemplateEditor::insertBand(const NodePath& page, BandKind kind, double height)
{
    require(page, NodeRole::Page);
    if (kind == BandKind::None || bandTypeName(kind).isEmpty())
        throw Error(QStringLiteral("没有这种区域。"), Error::Kind::Invalid);
    // The new band starts 4 units below the lowest foot among the page's bands, or at 0 on a page
    // without bands; e.g. bands ending at 40 and 90 give a top of 94.
    double top = 0;
    for (const NodePath& b : bands(page))
        top = std::max(top, node(b)->top() + node(b)->height());
    step(0);
    const QString prefix = bandTypeName(kind).mid(4); // "TfrxMasterData" -> "MasterData"
    ReportNode& p = *mutableNode(page); // after step(): the copy kept for undo must not change
    ReportDocument::addBand(p, kind, freeName(prefix), top + (top > 0 ? 4 : 0), height);
    // Returns the index of the page's last child, the position of the band just added.
    return NodePath(page) << int(p.children().size() - 1);
}

QString TemplateEditor::objectType(ObjectKind kind)
{
    // Maps each kind to the class name stored in the document; a value outside these cases gives
    // an empty string.
    switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("TfrxMemoView");
    case ObjectKind::Line: return QStringLiteral("TfrxLineView");
    case ObjectKind::Shape: return QStringLiteral("TfrxShapeView");
    case ObjectKind::Picture: return QStringLiteral("TfrxPictureView");
    case ObjectKind::Barcode: return QStringLiteral("TfrxBarCodeView");
    }
    return QString();
}

NodePath TemplateEditor::insertObject(const NodePath& band, ObjectKind kind, const QRectF& rect, const QString& text)
{
    require(band, NodeRole::Band);
    step(0);
    ReportNode& b = *mutableNode(band); // after step(): the copy kept for undo must not change
    // The rect is stored as given, in band coordinates, without the minimum size setGeometry
    // enforces.
    const double l = rect.left(), t = rect.top();
    const double w = rect.width(), h = rect.height();
    switch (kind) {
    case ObjectKind::Memo: {
        ReportNode& m = ReportDocument::addMemo(b, freeName(QStringLiteral("Memo")), l, t, w, h, text);
        m.setAttr(QStringLiteral("Font.Name"), QStringLiteral("宋体"));
        // fontHeightFor(10) gives -13, the 10-point default stored in the format's negative-pixel
        // form.
        m.setAttr(QStringLiteral("Font.Height"), QString::number(fontHeightFor(10)));
        m.setAttr(QStringLiteral("Font.Style"), QStringLiteral("0"));
        break;
    }
    case ObjectKind::Line: ReportDocument::addLine(b, freeName(QStringLiteral("Line")), l, t, w, h); break;
    case ObjectKind::Barcode:
        ReportDocument::addBarcode(b, freeName(QStringLiteral("BarCode")), l, t, w, h, QStringLiteral("bcCode128"),
                                   text);
        break;
    case ObjectKind::Shape: {
        // Shapes and pictures are built here and appended to the band directly, with a rectangle
        // shape and a stretched picture as defaults.
        ReportNode s(objectType(kind));
        s.setAttr(QStringLiteral("Name"), freeName(QStringLiteral("Shape")));
        s.setNumber(kLeft, l);
        s.setNumber(kTop, t);
        s.setNumber(kWidth, w);
        s.setNumber(kHeight, h);
        s.setAttr(QStringLiteral("Shape"), QStringLiteral("skRectangle"));
        b.append(s);
        break;
    }
    case ObjectKind::Picture: {
        ReportNode s(objectType(kind));
        s.setAttr(QStringLiteral("Name"), freeName(QStringLiteral("Picture")));
        s.setNumber(kLeft, l);
        s.setNumber(kTop, t);
        s.setNumber(kWidth, w);
        s.setNumber(kHeight, h);
        s.setAttr(QStringLiteral("Stretched"), QStringLiteral("True"));
        b.append(s);
        break;
    }
    }
    // The band is fetched again for the index; the new object is its last child.
    return NodePath(band) << int(mutableNode(band)->children().size() - 1);
}

void TemplateEditor::remove(const NodePath& path)
{
    const ReportNode* n = node(path);
    if (!n || path.isEmpty())
        throw Error(QStringLiteral("格式中没有这个对象。"), Error::Kind::Invalid);
    const NodeRole role = nodeRole(n->type());
    // Only bands and objects may be removed; removing a band takes its objects with it.
    if (role != NodeRole::Object && role != NodeRole::Band)
        throw Error(QStringLiteral("只能删除区域和对象。"), Error::Kind::Invalid);
    step(0);
    // Later siblings shift down one index, so paths held to them afterwards point at the wrong
    // node.
    mutableNode(parentOf(path))->children().removeAt(path.last());
}

NodePath TemplateEditor::moveToBand(const NodePath& object, const NodePath& band, double top, int merge)
{
    require(object, NodeRole::Object);
    require(band, NodeRole::Band);
    // The target band's page must be the object's grandparent, the page holding the object's
    // current band.
    if (parentOf(band) != parentOf(parentOf(object)))
        throw Error(QStringLiteral("对象只能移到同一页的区域中。"), Error::Kind::Invalid);
    // Within the same band this becomes a plain setGeometry, which takes its own step with the
    // same merge.
    if (parentOf(object) == band) {
        const ReportNode& n = *node(object);
        setGeometry(object, QRectF(n.left(), top, n.width(), n.height()), merge);
        return object;
    }
    step(merge);
    // The node is copied before removal, and only its Top is changed; it is appended, so it
    // becomes the target band's last child.
    ReportNode moved = *node(object);
    setIfChanged(moved, kTop, top);
    // bands are children of the page, objects of their band: removing the object leaves the band's path valid
    mutableNode(parentOf(object))->children().removeAt(object.last());
    ReportNode& b = *mutableNode(band);
    b.append(moved);
    return NodePath(band) << int(b.children().size() - 1);
}

void TemplateEditor::align(const QList<NodePath>& objects, Align how)
{
    // Fewer than two objects do nothing and push no step.
    if (objects.size() < 2)
        return;
    // Every path is checked before step(), so one bad path throws without leaving an undo entry.
    for (const NodePath& p : objects)
        require(p, NodeRole::Object);
    // The first object is the reference and is never changed; e.g. for Right, a first object at
    // left 10 with width 50 ends at 60, so an object of width 20 gets left 40.
    const ReportNode first = *node(objects.first());
    step(0);
    for (int i = 1; i < objects.size(); ++i) {
        ReportNode& n = *mutableNode(objects[i]);
        switch (how) {
        case Align::Left: setIfChanged(n, kLeft, first.left()); break;
        case Align::Right: setIfChanged(n, kLeft, first.left() + first.width() - n.width()); break;
        case Align::Top: setIfChanged(n, kTop, first.top()); break;
        case Align::Bottom: setIfChanged(n, kTop, first.top() + first.height() - n.height()); break;
        case Align::SameWidth: setIfChanged(n, kWidth, first.width()); break;
        case Align::SameHeight: setIfChanged(n, kHeight, first.height()); break;
        }
    }
}

void TemplateEditor::undo()
{
    if (m_undo.isEmpty())
        return;
    // The current document moves to redo before the snapshot is restored; the merge id is cleared
    // so a later drag with the same id starts a new step.
    m_redo.append(m_doc);
    m_doc = m_undo.takeLast();
    m_lastMerge = 0;
}

void TemplateEditor::redo()
{
    if (m_redo.isEmpty())
        return;
    m_undo.append(m_doc);
    m_doc = m_redo.takeLast();
    m_lastMerge = 0;
}

QString TemplateEditor::freeName(const QString& prefix) const
{
    // Counts up from 1 and returns the first name no node in the tree carries, e.g. Memo3 when
    // Memo1 and Memo2 exist; each try walks the whole tree with pathOf.
    for (int i = 1;; ++i) {
        const QString name = prefix + QString::number(i);
        if (pathOf(name).isEmpty())
            return name;
    }
}

int TemplateEditor::fontHeightFor(double points)
{
    // At 96 pixels per inch and 72 points per inch, 10 points give 13.33 pixels, rounded to 13 and
    // stored as -13.
    return -int(std::lround(points * 96.0 / 72.0));
}

double TemplateEditor::pointsFor(const ReportNode& memo)
{
    const double height = memo.number(QStringLiteral("Font.Height"), 0);
    // A non-zero Font.Height wins with its sign dropped, so -13 gives 9.75 points; otherwise
    // Font.Size is used, and without it 10.
    if (height != 0)
        return std::abs(height) * 72.0 / 96.0;
    return memo.number(QStringLiteral("Font.Size"), 10);
}

} // namespace qv::print

#pragma once

#include "services/printing/ReportDocument.h"

#include <QList>
#include <QRectF>
#include <QString>

namespace qv::print {

// A node of a document addressed by the child indices that lead to it from the root.
using NodePath = QList<int>;

// The edits the template designer makes to a report document, without widgets: bands and objects
// inserted, moved, resized, aligned and removed, properties set, every edit one step of undo and redo.
// Only what an edit touches changes; every other element and attribute stays as it was read, so a
// document written after editing differs from the one read only where it was edited.
class TemplateEditor
{
public:
    enum class ObjectKind { Memo, Line, Shape, Picture, Barcode };
    enum class Align { Left, Right, Top, Bottom, SameWidth, SameHeight };

    explicit TemplateEditor(ReportDocument document = ReportDocument());

    const ReportDocument& document() const { return m_doc; }
    // Starts over with another document (no undo back into the previous one).
    void reset(ReportDocument document);

    // Looking things up. A path that no longer leads anywhere gives nullptr.
    const ReportNode* node(const NodePath& path) const;
    NodePath pathOf(const QString& name) const; // empty when no node has that name
    QList<NodePath> pages() const;
    // The bands of a page, top to bottom as the canvas shows them.
    QList<NodePath> bands(const NodePath& page) const;
    // The objects of a band that the designer shows (drawn objects; unknown ones are kept but not listed).
    QList<NodePath> objects(const NodePath& band) const;
    // The band an object lies in (its parent path).
    static NodePath parentOf(const NodePath& path);
    // The printable width of a page in the format's units (paper minus the side margins).
    double pageContentWidth(const NodePath& page) const;

    // Edits. Each is one undo step; an edit with a non-zero `merge` continues the previous edit of the
    // same `merge` (a drag is many moves and one step). All throw qv::Error (Invalid) for a path that
    // leads nowhere or a node of the wrong role.
    void setGeometry(const NodePath& object, const QRectF& rect, int merge = 0);
    void setAttr(const NodePath& path, const QString& name, const QString& value, int merge = 0);
    // A band's height; the bands below it move with its foot.
    void setBandHeight(const NodePath& band, double height, int merge = 0);
    // A band's kind: its class changes, its attributes and objects stay.
    void setBandKind(const NodePath& band, BandKind kind);
    // A new band of `kind` below the last band of the page; returns its path.
    NodePath insertBand(const NodePath& page, BandKind kind, double height = 30);
    // A new object in `band` at `rect` (band coordinates); `text` is the memo text or the barcode expression.
    NodePath insertObject(const NodePath& band, ObjectKind kind, const QRectF& rect, const QString& text = QString());
    void remove(const NodePath& path);
    // Moves an object into another band of its page at `top` (band coordinates); returns its new path.
    // Its left, size and every other attribute stay. With the `merge` of a drag it is part of that step.
    NodePath moveToBand(const NodePath& object, const NodePath& band, double top, int merge = 0);
    // Aligns `objects` to the first of them.
    void align(const QList<NodePath>& objects, Align how);

    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();
    // Changed since the last markSaved() (or since reading).
    bool isModified() const { return m_doc != m_saved; }
    void markSaved() { m_saved = m_doc; }

    // A name not yet used in the document: prefix followed by the lowest free number ("Memo3").
    QString freeName(const QString& prefix) const;

    static QString objectType(ObjectKind kind);
    // Height of a font in the format's attribute (negative pixels at 96 per inch) from points, and back.
    static int fontHeightFor(double points);
    static double pointsFor(const ReportNode& memo);

private:
    ReportNode* mutableNode(const NodePath& path);
    ReportNode& require(const NodePath& path, NodeRole role);
    void step(int merge);
    void restack(const NodePath& page, double from, double delta);

    static constexpr int kUndoDepth = 200;
    ReportDocument m_doc;
    ReportDocument m_saved;
    QList<ReportDocument> m_undo;
    QList<ReportDocument> m_redo;
    int m_lastMerge = 0;
};

} // namespace qv::print

#pragma once

#include "services/printing/TemplateEditor.h"

#include <QWidget>
#include <optional>

namespace qv::print {
struct PreparedPage;
}

namespace qv {

class Messenger;

// The page of a template at its real size: bands as tinted strips with their names, objects drawn as
// the engine draws them (memo text shows its expressions), the selection with its resize handles.
// Click selects (Shift adds), dragging moves, the handles resize, a band's foot changes its height,
// a click in insert mode places a new object, and text dropped from the field list becomes a memo. An
// object dragged into another band moves into that band (its top then counts from that band's top); the
// drag with the move is one undo step.
class DesignCanvas : public QWidget
{
    Q_OBJECT
public:
    DesignCanvas(print::TemplateEditor& editor, Messenger& messenger, QWidget* parent = nullptr);

    void setPage(const print::NodePath& page);
    const print::NodePath& page() const { return m_page; }
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }

    const QList<print::NodePath>& selection() const { return m_selection; }
    void select(const print::NodePath& path, bool add = false);
    void clearSelection();
    // The next click in a band places an object of this kind.
    void setInsertKind(std::optional<print::TemplateEditor::ObjectKind> kind) { m_insert = kind; }

    // Where things are on the widget, in pixels.
    QRectF bandRect(const print::NodePath& band) const;
    QRectF objectRect(const print::NodePath& object) const;
    // The page's units (96 per inch, from the paper's top left) at a widget point, and back.
    QPointF toUnits(const QPointF& widgetPoint) const;
    QPointF toWidget(const QPointF& units) const;
    // The band under a widget point, or an empty path.
    print::NodePath bandAt(const QPointF& widgetPoint) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void selectionChanged();
    void documentChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    QRectF paperUnits() const;
    QPointF contentOrigin() const; // units of the first band's top left
    QRectF bandUnits(const print::NodePath& band) const;
    QRectF objectUnits(const print::NodePath& object) const;
    print::NodePath objectAt(const QPointF& widgetPoint) const;
    int handleAt(const QPointF& widgetPoint) const; // 0..7 of the primary selection, or -1
    QList<QRectF> handles(const QRectF& r) const;
    void paintObjects(QPainter& p) const;
    void edited();
    void press(QMouseEvent* e);
    void dragTo(QMouseEvent* e);
    void key(QKeyEvent* e);
    void drop(QDropEvent* e);
    // After a drag: objects whose top now lies in another band move into it.
    void rehomeDragged();

    print::TemplateEditor& m_editor;
    Messenger& m_messenger;
    print::NodePath m_page;
    double m_zoom = 1.0;
    QList<print::NodePath> m_selection;
    std::optional<print::TemplateEditor::ObjectKind> m_insert;

    Drag m_drag = Drag::None;
    int m_handle = -1;
    QPointF m_pressUnits;
    bool m_moved = false; // the drag changed something
    QList<QRectF> m_startRects; // band coordinates of the selection at the press
    double m_startHeight = 0;
    print::NodePath m_dragBand;
    int m_merge = 0;
    static int s_nextMerge;
};

} // namespace qv

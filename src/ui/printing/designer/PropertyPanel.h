#pragma once

#include "services/printing/TemplateEditor.h"

#include <QWidget>

class QFormLayout;

namespace qv {

// The properties of the selected object or band, edited in place: name, position and size; a memo's
// text, font, alignment, frame, display format and word wrap; a barcode's type, expression and text
// line; a line's direction; a shape's form; a band's kind, height and dataset. Every change is one undo
// step of the editor (typing in one field is one step).
class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PropertyPanel(print::TemplateEditor& editor, QWidget* parent = nullptr);

    // Shows the properties of `path` (nothing for an empty path).
    void showNode(const print::NodePath& path);
    const print::NodePath& shown() const { return m_path; }
    // Shows the current values again, unless the change came from this panel.
    void refresh();

Q_SIGNALS:
    void changed();

private:
    void apply(const QString& attr, const QString& value, int merge = 0);
    void rebuild();

    print::TemplateEditor& m_editor;
    print::NodePath m_path;
    QFormLayout* m_form = nullptr;
    QWidget* m_body = nullptr;
    bool m_applying = false;
};

} // namespace qv

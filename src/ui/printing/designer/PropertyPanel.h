#pragma once

#include "services/printing/TemplateEditor.h"

#include <QColor>
#include <QWidget>
#include <functional>

class QFormLayout;
class QScrollArea;

namespace qv {

class Messenger;

// The properties of the selected object, band or page, edited in place: name, position and size; a
// memo's text, font, colours, alignment, frame, display format and word wrap; a barcode's type,
// expression and text line; a line's direction and colour; a shape's form and colours; a picture's image
// (loaded from a file); a band's kind, height and dataset; the page's paper, orientation and margins.
// Every change is one undo step of the editor (typing in one field is one step).
class PropertyPanel : public QWidget
{
    Q_OBJECT
public:
    PropertyPanel(print::TemplateEditor& editor, Messenger& messenger, QWidget* parent = nullptr);

    // Shows the properties of `path`: an object, a band or a page (nothing for an empty path).
    void showNode(const print::NodePath& path);
    const print::NodePath& shown() const { return m_path; }
    // Shows the current values again, unless the change came from this panel.
    void refresh();

    // The colour chooser and the picture file dialog (tests put their own in).
    std::function<QColor(const QColor& current, QWidget* parent)> chooseColor;
    std::function<QString(QWidget* parent)> choosePictureFile;

Q_SIGNALS:
    void changed();

private:
    // Sets an attribute of the shown node as one edit; errors go to the messenger.
    void apply(const QString& attr, const QString& value, int merge = 0);
    void edit(const std::function<void()>& work);
    void rebuild();
    void addPageRows(const print::ReportNode& page);
    void addBandRows(const print::ReportNode& band);
    void addGeometryRows(const print::ReportNode& object);
    void addMemoRows(const print::ReportNode& memo);
    // A button that shows the colour of `attr` and opens the colour chooser; `canBeNone` adds "无".
    void addColorRow(const QString& label, const QString& attr, const print::ReportNode& node,
                     const QColor& fallback, bool canBeNone, const char* objectName);
    void loadPicture();

    print::TemplateEditor& m_editor;
    Messenger& m_messenger;
    print::NodePath m_path;
    QScrollArea* m_scroll = nullptr;
    QFormLayout* m_form = nullptr;
    QWidget* m_body = nullptr;
    bool m_applying = false;
};

} // namespace qv

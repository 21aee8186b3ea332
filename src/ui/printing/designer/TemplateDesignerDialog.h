#pragma once

// The print template designer: the modal window that the template manager's "修改格式" opens on the
// working file "Reports/temp.fr3".

#include "services/printing/ReportInput.h"
#include "services/printing/TemplateEditor.h"

#include <QDialog>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;

namespace qv {

class DesignCanvas;
class FieldTree;
class Messenger;
class PropertyPanel;

class TemplateDesignerDialog : public QDialog
{
    Q_OBJECT
public:
    // Reads the working file; throws qv::Error with the reason when it is no report document.
    TemplateDesignerDialog(const QString& workingFile, const print::ReportInput& input, Messenger& messenger,
                           QWidget* parent = nullptr);

    print::TemplateEditor& editor() { return m_editor; }
    DesignCanvas* canvas() const { return m_canvas; }
    PropertyPanel* properties() const { return m_properties; }
    FieldTree* fields() const { return m_fields; }

    // Writes the document into the working file ("保存"); false (with the message shown) when it cannot.
    bool save();
    void undo();
    void redo();
    void setZoom(double zoom);
    // A new band of `kind` below the others, selected.
    void insertBand(print::BandKind kind);
    // Aligns the selected objects to the first selected one.
    void align(print::TemplateEditor::Align how);
    // The selected memo gets `text` added (a field or variable chosen in the list); with a band selected a
    // new memo holding it is placed in that band.
    void insertText(const QString& text);
    void deleteSelection();

public Q_SLOTS:
    void reject() override; // asks to save a changed document first

private:
    void documentChanged();
    void selectionChanged();
    void updateActions();
    // What the property panel shows: the first selected object or band, or the page when none is.
    print::NodePath propertyTarget() const;

    QString m_file;
    Messenger& m_messenger;
    print::TemplateEditor m_editor;
    DesignCanvas* m_canvas = nullptr;
    QScrollArea* m_scroll = nullptr;
    PropertyPanel* m_properties = nullptr;
    FieldTree* m_fields = nullptr;
    QAction* m_undo = nullptr;
    QAction* m_redo = nullptr;
    QAction* m_save = nullptr;
    QComboBox* m_zoom = nullptr;
    QLabel* m_status = nullptr;
};

} // namespace qv

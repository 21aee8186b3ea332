/*
 * Builds the template designer window around one TemplateEditor holding the document read from the
 * working file: a toolbar of actions, a field tree, a scrollable design canvas and a property
 * panel. Edits from the toolbar, the canvas, the property panel or a chosen field all end in
 * documentChanged. It drops selected paths that no longer lead to a band or object, resizes and
 * repaints the canvas, and refreshes or retargets the property panel. It also updates undo, redo
 * and the title's modified mark. The property panel always follows propertyTarget: the first
 * selected node, else the canvas page.
 */
#include "ui/printing/designer/TemplateDesignerDialog.h"

#include "core/Error.h"
#include "core/Messenger.h"
#include "services/printing/ReportFile.h"
#include "ui/dialogs/ErrorReport.h"
#include "ui/printing/designer/DesignCanvas.h"
#include "ui/printing/designer/FieldTree.h"
#include "ui/printing/designer/PropertyPanel.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using print::NodePath;
using print::TemplateEditor;

// The editor is built from the working file in the initializer list, before any widget exists; per
// the declaration a file that is no report document throws here, so no window is made.
TemplateDesignerDialog::TemplateDesignerDialog(const QString& workingFile, const print::ReportInput& input,
                                               Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_file(workingFile), m_messenger(messenger), m_editor(print::ReportFile::readFile(workingFile))
{
    setObjectName(QStringLiteral("frmDesigner"));
    setWindowTitle(QStringLiteral("报表格式设计"));
    setModal(true);
    resize(1280, 720);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* bar = new QToolBar;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);
    // Adds a text-only action named for lookup, with an optional shortcut that works anywhere in
    // this window; its handler runs `fn` through guarded with the "错误信息：" prefix.
    auto action = [&](const char* name, const QString& text, auto fn, const QKeySequence& key = {}) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, [this, fn] { guarded(m_messenger, QStringLiteral("错误信息："), fn); });
        return a;
    };
    m_save = action("actSave", QStringLiteral("保存"), [this] { save(); }, QKeySequence::Save);
    bar->addSeparator();
    m_undo = action("actUndo", QStringLiteral("撤销"), [this] { undo(); }, QKeySequence::Undo);
    m_redo = action("actRedo", QStringLiteral("重做"), [this] { redo(); }, QKeySequence::Redo);
    bar->addSeparator();

    auto* bands = new QToolButton;
    bands->setObjectName(QStringLiteral("btnInsertBand"));
    bands->setText(QStringLiteral("插入区域"));
    bands->setPopupMode(QToolButton::InstantPopup);
    auto* bandMenu = new QMenu(bands);
    // The order of this list is the order of the "插入区域" menu; each entry inserts a band of its
    // kind.
    const QList<QPair<QString, print::BandKind>> kinds{
        {QStringLiteral("报表标题"), print::BandKind::ReportTitle}, {QStringLiteral("页眉"), print::BandKind::PageHeader},
        {QStringLiteral("列头"), print::BandKind::ColumnHeader},    {QStringLiteral("数据头"), print::BandKind::Header},
        {QStringLiteral("主数据"), print::BandKind::MasterData},    {QStringLiteral("明细数据"), print::BandKind::DetailData},
        {QStringLiteral("分组头"), print::BandKind::GroupHeader},   {QStringLiteral("分组脚"), print::BandKind::GroupFooter},
        {QStringLiteral("数据脚"), print::BandKind::Footer},        {QStringLiteral("页脚"), print::BandKind::PageFooter},
        {QStringLiteral("报表汇总"), print::BandKind::ReportSummary}, {QStringLiteral("子区域"), print::BandKind::Child}};
    for (const auto& [text, kind] : kinds)
        connect(bandMenu->addAction(text), &QAction::triggered, this,
                [this, k = kind] { guarded(m_messenger, QStringLiteral("错误信息："), [&] { insertBand(k); }); });
    bands->setMenu(bandMenu);
    bar->addWidget(bands);

    const QList<std::tuple<const char*, QString, TemplateEditor::ObjectKind>> objects{
        {"actMemo", QStringLiteral("文本"), TemplateEditor::ObjectKind::Memo},
        {"actLine", QStringLiteral("线条"), TemplateEditor::ObjectKind::Line},
        {"actShape", QStringLiteral("图形"), TemplateEditor::ObjectKind::Shape},
        {"actPicture", QStringLiteral("图片"), TemplateEditor::ObjectKind::Picture},
        {"actBarcode", QStringLiteral("条码"), TemplateEditor::ObjectKind::Barcode}};
    // These actions insert nothing yet: they arm the canvas with an object kind and ask the user
    // to click in a band to place it.
    for (const auto& [name, text, kind] : objects)
        action(name, text, [this, k = kind] {
            m_canvas->setInsertKind(k);
            m_status->setText(QStringLiteral("在区域中单击放置对象"));
        });
    action("actDelete", QStringLiteral("删除"), [this] { deleteSelection(); });
    bar->addSeparator();
    const QList<std::tuple<const char*, QString, TemplateEditor::Align>> aligns{
        {"actAlignLeft", QStringLiteral("左对齐"), TemplateEditor::Align::Left},
        {"actAlignRight", QStringLiteral("右对齐"), TemplateEditor::Align::Right},
        {"actAlignTop", QStringLiteral("顶对齐"), TemplateEditor::Align::Top},
        {"actAlignBottom", QStringLiteral("底对齐"), TemplateEditor::Align::Bottom},
        {"actSameWidth", QStringLiteral("同宽"), TemplateEditor::Align::SameWidth},
        {"actSameHeight", QStringLiteral("同高"), TemplateEditor::Align::SameHeight}};
    for (const auto& [name, text, how] : aligns)
        action(name, text, [this, h = how] { align(h); });
    bar->addSeparator();
    m_zoom = new QComboBox;
    m_zoom->setObjectName(QStringLiteral("cbZoom"));
    // Each entry carries its factor as item data, e.g. 125 is shown as "125%" and stored as 1.25.
    for (int z : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // Index 2 is the 100% entry, the canvas's starting zoom.
    m_zoom->setCurrentIndex(2);
    // activated fires only on a user pick, so setZoom moving the combo itself does not loop back
    // here.
    connect(m_zoom, &QComboBox::activated, this, [this] { setZoom(m_zoom->currentData().toDouble()); });
    bar->addWidget(new QLabel(QStringLiteral(" 缩放 ")));
    bar->addWidget(m_zoom);

    // The canvas sits between the field tree and the property panel; stretch factor 1 on index 1
    // gives it all extra width.
    auto* split = new QSplitter;
    m_fields = new FieldTree;
    m_fields->load(input, m_editor.document());
    m_canvas = new DesignCanvas(m_editor, m_messenger);
    m_scroll = new QScrollArea;
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The scroll area keeps whatever size its widget is given, so the canvas is resized to its
    // size hint here and after every change that can grow or shrink the page.
    m_canvas->resize(m_canvas->sizeHint());
    m_properties = new PropertyPanel(m_editor, m_messenger);
    split->addWidget(m_fields);
    split->addWidget(m_scroll);
    split->addWidget(m_properties);
    split->setStretchFactor(1, 1);
    split->setSizes({200, 800, 280});
    layout->addWidget(split, 1);
    // Runs before m_status exists; showNode and propertyTarget touch only the panel and the
    // canvas.
    m_properties->showNode(propertyTarget());
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(m_status);

    connect(m_canvas, &DesignCanvas::documentChanged, this, [this] { documentChanged(); });
    connect(m_canvas, &DesignCanvas::selectionChanged, this, [this] { selectionChanged(); });
    // A property edit can change sizes or band heights, so the canvas is resized before the common
    // change handling.
    connect(m_properties, &PropertyPanel::changed, this, [this] {
        m_canvas->resize(m_canvas->sizeHint());
        m_canvas->update();
        documentChanged();
    });
    connect(m_fields, &FieldTree::chosen, this,
            [this](const QString& text) { guarded(m_messenger, QStringLiteral("错误信息："), [&] { insertText(text); }); });
    // Sets the starting undo/redo state and title.
    updateActions();
}

bool TemplateDesignerDialog::save()
{
    // On a write failure guarded shows an error box headed "保存失败：" and the document stays marked
    // modified.
    if (!guarded(m_messenger, sameBox(Notice::Box::Error, QStringLiteral("保存失败：")),
                 [&] { print::ReportFile::writeFile(m_editor.document(), m_file); }))
        return false;
    // Clearing the modified state makes updateActions drop the " *" from the title.
    m_editor.markSaved();
    updateActions();
    m_status->setText(QStringLiteral("已保存"));
    return true;
}

void TemplateDesignerDialog::undo()
{
    // Undo can remove a selected node or shift paths, which documentChanged cleans up.
    m_editor.undo();
    documentChanged();
}

void TemplateDesignerDialog::redo()
{
    m_editor.redo();
    documentChanged();
}

void TemplateDesignerDialog::setZoom(double zoom)
{
    m_canvas->setZoom(zoom);
    // A zoom not in the list leaves the combo on its previous entry while the canvas still uses
    // the new factor.
    const int at = m_zoom->findData(zoom);
    if (at >= 0)
        m_zoom->setCurrentIndex(at);
}

void TemplateDesignerDialog::insertBand(print::BandKind kind)
{
    // The band is added to the page the canvas shows and selected, so the property panel moves to
    // it.
    const NodePath band = m_editor.insertBand(m_canvas->page(), kind);
    m_canvas->select(band);
    m_canvas->resize(m_canvas->sizeHint());
    documentChanged();
}

void TemplateDesignerDialog::align(TemplateEditor::Align how)
{
    m_editor.align(m_canvas->selection(), how);
    documentChanged();
}

void TemplateDesignerDialog::insertText(const QString& text)
{
    // Works only with exactly one selected node; what happens depends on its role and type.
    const auto& sel = m_canvas->selection();
    if (sel.size() != 1) {
        m_messenger.information(QStringLiteral("请先选择一个文本对象或区域。"));
        return;
    }
    const print::ReportNode* n = m_editor.node(sel.first());
    if (print::nodeRole(n->type()) == print::NodeRole::Band) {
        // With a band selected, a new 120 by 20 memo holding the text is placed at the band's
        // top-left and becomes the selection.
        m_canvas->select(m_editor.insertObject(sel.first(), TemplateEditor::ObjectKind::Memo, QRectF(0, 0, 120, 20), text));
    } else if (n->type() == QStringLiteral("TfrxMemoView")) {
        // A memo gets the text appended to its existing Text.
        m_editor.setAttr(sel.first(), QStringLiteral("Text"), n->attr(QStringLiteral("Text")) + text);
    } else if (n->type() == QStringLiteral("TfrxBarCodeView")) {
        // a barcode takes an expression without brackets
        QString expr = text;
        // Strips one outer pair of brackets only: "[Name]" becomes "Name", while "[Name" is kept
        // as it is; the barcode's Expression is replaced, not appended to.
        if (expr.startsWith(QLatin1Char('[')) && expr.endsWith(QLatin1Char(']')))
            expr = expr.mid(1, expr.size() - 2);
        m_editor.setAttr(sel.first(), QStringLiteral("Expression"), expr);
    } else {
        m_messenger.information(QStringLiteral("请先选择一个文本对象或区域。"));
        return;
    }
    documentChanged();
}

void TemplateDesignerDialog::deleteSelection()
{
    QList<NodePath> gone = m_canvas->selection();
    // Paths are removed from the greatest to the least; where a path holds positions among
    // siblings, removing later ones first keeps the earlier paths leading to their nodes.
    std::sort(gone.begin(), gone.end(), [](const NodePath& a, const NodePath& b) { return b < a; });
    for (const NodePath& s : gone)
        m_editor.remove(s);
    m_canvas->clearSelection();
    documentChanged();
}

void TemplateDesignerDialog::documentChanged()
{
    // An undo, a redo or a removal may leave selected paths that lead elsewhere or nowhere.
    QList<NodePath> keep;
    for (const NodePath& s : m_canvas->selection()) {
        const print::ReportNode* n = m_editor.node(s);
        // Keeps only paths that still lead to a band or an object; paths to nothing or to other
        // node kinds are dropped.
        if (n && print::nodeRole(n->type()) != print::NodeRole::Other)
            keep << s;
    }
    // The selection is rebuilt only when something was dropped, adding each kept path with
    // select(s, true) so the order and so the first node stay.
    if (keep != m_canvas->selection()) {
        m_canvas->clearSelection();
        for (const NodePath& s : keep)
            m_canvas->select(s, true);
    }
    m_canvas->resize(m_canvas->sizeHint());
    m_canvas->update();
    // If the panel still shows the right node, its values are refreshed; otherwise
    // selectionChanged moves it and updates the status line.
    if (m_properties->shown() == propertyTarget())
        m_properties->refresh();
    else
        selectionChanged();
    updateActions();
}

void TemplateDesignerDialog::selectionChanged()
{
    const auto& sel = m_canvas->selection();
    m_properties->showNode(propertyTarget());
    // One node: its name and geometry in the status line; several: their count, e.g. "已选 3 个对象";
    // none: an empty line.
    if (sel.size() == 1) {
        const print::ReportNode* n = m_editor.node(sel.first());
        m_status->setText(QStringLiteral("%1  左 %2  上 %3  宽 %4  高 %5")
                              .arg(n->name())
                              .arg(n->left())
                              .arg(n->top())
                              .arg(n->width())
                              .arg(n->height()));
    } else {
        m_status->setText(sel.isEmpty() ? QString() : QStringLiteral("已选 %1 个对象").arg(sel.size()));
    }
}

NodePath TemplateDesignerDialog::propertyTarget() const
{
    // the first selected object or band (several selected: the one the others align to), else the page
    const auto& sel = m_canvas->selection();
    return sel.isEmpty() ? m_canvas->page() : sel.first();
}

void TemplateDesignerDialog::updateActions()
{
    m_undo->setEnabled(m_editor.canUndo());
    m_redo->setEnabled(m_editor.canRedo());
    setWindowTitle(QStringLiteral("报表格式设计") + (m_editor.isModified() ? QStringLiteral(" *") : QString()));
}

void TemplateDesignerDialog::reject()
{
    // Declining the question closes without saving; accepting and a failed save keeps the dialog
    // open with the changes.
    if (m_editor.isModified() && m_messenger.question(QStringLiteral("格式已修改，是否保存？")) && !save())
        return; // saving failed: stay open
    QDialog::reject();
}

} // namespace qv

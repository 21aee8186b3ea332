#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

namespace qv {

// Cells of the bill entry grids: line editors that let only digits, ".", "-" and editing keys through in
// numeric columns and hand Enter to the form (after committing the text); and the grid's own painting
// (current row tinted, alternate rows shaded, every cell framed).
class BillGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    BillGridDelegate(std::function<bool(int column)> numeric, std::function<void()> onEnter, QObject* parent);

    // Called on a double click inside an open editor (the cell itself does not see it then).
    std::function<void()> onDoubleClick;

    // The text a cell shows for its stored text (the grid keeps exact values, the cell shows them in
    // the column's display pattern); none shows the text itself.
    std::function<QString(int column, const QString& text)> displayText;

    // The current row is tinted unless the form only shows a bill.
    void setHighlightCurrentRow(bool on) { m_highlight = on; }

    // Shows the cell's current text in the open editor, so that a cell the program filled while the
    // editor was open is not overwritten with the old text when the editor closes.
    void refreshEditor();

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool(int)> m_numeric;
    std::function<void()> m_onEnter;
    bool m_highlight = true;
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_editorIndex;
};

} // namespace qv

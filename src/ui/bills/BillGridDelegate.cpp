/*
 * Edits and paints the cells of the bill line grid. Each editor is a frameless line edit, and
 * numeric columns limit what can be typed. The delegate filters the editor's events: Enter writes
 * the text to the model, closes the editor and then calls the movement callback. A double click
 * goes to `onDoubleClick` when one is set. Painting draws alternating rows, an optional
 * current-row highlight and a thin border around each cell, with the stored text passed through
 * `displayText` when that is set.
 */
#include "ui/bills/BillGridDelegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace qv {

BillGridDelegate::BillGridDelegate(std::function<bool(int)> numeric, std::function<void()> onEnter,
                                   QObject* parent)
    : QStyledItemDelegate(parent), m_numeric(std::move(numeric)), m_onEnter(std::move(onEnter))
{
}

QWidget* BillGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    // Only the characters are restricted: digits, "." and "-" in any order and number are accepted
    // here, so text such as "1-.2" still passes.
    if (m_numeric(index.column()))
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), edit));
    // The filter lets Enter and double clicks reach `eventFilter` before the line edit handles
    // them.
    edit->installEventFilter(const_cast<BillGridDelegate*>(this));
    // The last editor and its index are kept so that `refreshEditor` can reload it from the model.
    m_editor = edit;
    m_editorIndex = index;
    return edit;
}

void BillGridDelegate::refreshEditor()
{
    if (m_editor && m_editorIndex.isValid())
        setEditorData(m_editor, m_editorIndex);
}

bool BillGridDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The double click is consumed only when a handler is set; otherwise it takes the default path
    // below.
    if (event->type() == QEvent::MouseButtonDblClick && onDoubleClick) {
        onDoubleClick();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (auto* editor = qobject_cast<QWidget*>(watched)) {
                // The commit comes before the close so that the typed text is in the model when
                // the callback reads the cells.
                Q_EMIT const_cast<BillGridDelegate*>(this)->commitData(editor);
                Q_EMIT const_cast<BillGridDelegate*>(this)->closeEditor(editor,
                                                                        QAbstractItemDelegate::NoHint);
            }
            // Moving opens the next editor; do it once this one has gone.
            QTimer::singleShot(0, this, [this] { m_onEnter(); });
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void BillGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    QColor background = index.row() % 2 == 0 ? QColor(0xFA, 0xFA, 0xFA) : QColor(Qt::white); // line 1 is odd
    // When the highlight is on, every cell of the view's current row gets the highlight colour,
    // whatever its column.
    if (m_highlight && view && view->currentIndex().row() == index.row())
        background = QColor(0xFF, 0xFA, 0xDB);
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setPen(QColor(0xD7, 0xD7, 0xD7));
    // The rectangle is shrunk by one pixel on the right and bottom so that the border line stays
    // inside the cell.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->setFont(option.font);
    const QString stored = index.data(Qt::DisplayRole).toString();
    // The model keeps the exact value; `displayText` turns it into the shown form for its column,
    // and without it the stored text is drawn.
    const QString text = displayText ? displayText(index.column(), stored) : stored;
    painter->drawText(option.rect.adjusted(2, 2, -2, -2), Qt::AlignVCenter | Qt::AlignLeft, text);
    painter->restore();
}

} // namespace qv

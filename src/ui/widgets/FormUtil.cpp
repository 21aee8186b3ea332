/*
 * Static helpers that walk a form's child widgets to clear or lock them, size table columns, and
 * give dialogs a shared form layout, button setup and version text.
 */
#include "ui/widgets/FormUtil.h"

#include <QDateTimeEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace qv {

void FormUtil::clearInputs(QWidget* form)
{
    for (QLineEdit* e : form->findChildren<QLineEdit*>()) {
        // The line edit inside a spin box or date edit belongs to that control.
        if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            continue;
        e->clear();
    }
    for (QPlainTextEdit* e : form->findChildren<QPlainTextEdit*>())
        e->clear();
    for (QTextEdit* e : form->findChildren<QTextEdit*>())
        e->clear();
    // QDateTimeEdit also matches date and time edits, so each of them is set to the current moment
    // rather than emptied.
    for (QDateTimeEdit* e : form->findChildren<QDateTimeEdit*>())
        e->setDateTime(QDateTime::currentDateTime());
}

void FormUtil::setViewMode(QWidget* form)
{
    // Names are lowercased before comparing, so BtnClose and btnClose are both kept.
    auto kept = [](const QWidget* w) {
        const QString name = w->objectName().toLower();
        return name == QLatin1String("btnclose") || name == QLatin1String("btnprint");
    };
    const QList<QWidget*> all = form->findChildren<QWidget*>();
    QList<const QWidget*> keptWidgets;
    for (const QWidget* w : all)
        if (kept(w))
            keptWidgets.append(w);
    // findChildren is recursive, so every nested control is visited and disabled on its own. A
    // panel holding btnClose stays enabled, while the other buttons inside it are still disabled
    // one by one.
    for (QWidget* w : all) {
        if (kept(w))
            continue;
        // Containers of a kept button stay enabled, or the button would be disabled with them.
        const bool holdsKept = std::any_of(keptWidgets.begin(), keptWidgets.end(),
                                           [w](const QWidget* k) { return w->isAncestorOf(k); });
        if (!holdsKept)
            w->setEnabled(false);
    }
}

void FormUtil::widenColumns(QTableView* view)
{
    view->resizeColumnsToContents();
    // Example: a column fitted to 64 pixels ends up 84 wide.
    for (int c = 0; c < view->horizontalHeader()->count(); ++c)
        view->setColumnWidth(c, view->columnWidth(c) + 20);
}

QFormLayout* FormUtil::dialogFormLayout()
{
    auto* form = new QFormLayout;
    form->setHorizontalSpacing(12);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return form;
}

void FormUtil::setUpDialogButtons(std::initializer_list<QPushButton*> buttons)
{
    for (QPushButton* b : buttons) {
        // Without autoDefault, a focused button does not become the one that Enter presses.
        b->setAutoDefault(false);
        b->setMinimumWidth(86);
    }
}

QString FormUtil::versionText()
{
    return QStringLiteral(QV_VERSION_STRING);
}

QString FormUtil::shortVersionText()
{
    // Keeps the first two dot-separated fields: "a.b.c.d" gives "a.b".
    return versionText().section('.', 0, 1);
}

} // namespace qv

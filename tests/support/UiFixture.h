#pragma once

#include "ScreenShot.h"
#include "ScriptedMessenger.h"
#include "SessionFixture.h"

#include "data/Row.h"
#include "ui/widgets/GridModel.h"
#include "ui/widgets/GridView.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTreeWidget>
#include <memory>

namespace qvtest {

// What the widget tests of the base-data windows share besides the session fixture and the screen
// shots. Header-only: the support library does not link widgets.

// The child of `form` with that object name, or nullptr.
template <typename T> T* child(QObject* form, const char* name)
{
    return form->findChild<T*>(QString::fromLatin1(name));
}

// The first node of `tree` (at any depth) whose text is `text`, or nullptr.
inline QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& text)
{
    const auto items = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

// Forgets what was shown and every scripted answer.
inline void resetMessenger(ScriptedMessenger& messenger)
{
    messenger.clear();
    messenger.answers.clear();
    messenger.inputs.clear();
}

// The trimmed `field` of each row, in order.
inline QStringList fieldTexts(const qv::db::Rows& rows, const QString& field)
{
    QStringList out;
    for (const auto& r : rows)
        out << r.text(field).trimmed();
    return out;
}

// The trimmed `field` of each row that `select` returns.
inline QStringList storedTexts(qv::db::Connection& con, const QString& select, const QString& field)
{
    return fieldTexts(con.query(select), field);
}

// The text `grid` shows in `row` under `field`.
inline QString cellText(const qv::GridView* grid, int row, const char* field)
{
    const int column = grid->model()->columnOfField(QString::fromLatin1(field));
    return grid->model()->index(row, column).data().toString();
}

// A list window of type `List` on the session, shown at 1100×520.
template <class List> std::unique_ptr<List> showList(qv::Session& session, qv::Messenger& messenger)
{
    auto list = std::make_unique<List>(session, messenger);
    list->resize(1100, 520);
    list->show();
    QCoreApplication::processEvents();
    return list;
}

} // namespace qvtest

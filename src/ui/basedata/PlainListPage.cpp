/*
 * Builds a ListPage with arrangeBands given no band widget and hides the class button, leaving
 * only the toolbar, paging bar and grid.
 */
#include "ui/basedata/PlainListPage.h"

#include <QToolButton>

namespace qv {

PlainListPage::PlainListPage(Session& session, Messenger& messenger, QWidget* parent)
    : ListPage(session, messenger, parent)
{
    arrangeBands(nullptr);
    button(QStringLiteral("btnClass"))->hide();
}

} // namespace qv

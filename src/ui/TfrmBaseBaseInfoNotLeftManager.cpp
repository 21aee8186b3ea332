/*
 * Builds a base-data list with no left band, passing nullptr to arrangeBands, then hides the class
 * button.
 */
#include "ui/TfrmBaseBaseInfoNotLeftManager.h"

#include <QToolButton>

namespace qv {

TfrmBaseBaseInfoNotLeftManager::TfrmBaseBaseInfoNotLeftManager(Session& session, Messenger& messenger,
                                                               QWidget* parent)
    : TfrmBaseManager(session, messenger, parent)
{
    arrangeBands(nullptr);
    button(QStringLiteral("btnClass"))->hide();
}

} // namespace qv

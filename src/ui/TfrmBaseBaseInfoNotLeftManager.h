#pragma once

#include "ui/TfrmBaseManager.h"

namespace qv {

// A base-data list without search bar and class tree: toolbar, paging bar and grid only, the class
// button hidden.
class TfrmBaseBaseInfoNotLeftManager : public TfrmBaseManager
{
    Q_OBJECT

public:
    TfrmBaseBaseInfoNotLeftManager(Session& session, Messenger& messenger, QWidget* parent = nullptr);
};

} // namespace qv

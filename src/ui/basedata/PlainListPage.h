#pragma once

#include "ui/widgets/ListPage.h"

namespace qv {

// A base-data list without search bar and class tree: toolbar, paging bar and grid only, the class
// button hidden.
class PlainListPage : public ListPage
{
    Q_OBJECT

public:
    PlainListPage(Session& session, Messenger& messenger, QWidget* parent = nullptr);
};

} // namespace qv

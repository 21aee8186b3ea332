#pragma once

#include <QString>
#include <functional>
#include <optional>

class QFrame;
class QLabel;

namespace qv {

class Messenger;
class Session;

// The paging bar of the lists and pickers: "btnUpPage", "btnNextPage", "btnModPage" and the labels
// "lbPage", "lbTotal", "lbCount", plus the prompt that changes the page size.
class PageBar
{
public:
    // Names `bar` "pnlPage" and fills it with the three buttons and the labels; a click runs the
    // matching function.
    static void build(QFrame* bar, QLabel* lbPage, QLabel* lbTotal, QLabel* lbCount,
                      const std::function<void()>& previous, const std::function<void()>& next,
                      const std::function<void()>& modify);
    // "第n页", "每页n条", "当前n条"; `pageIndex` counted from 0.
    static void showCounts(QLabel* lbPage, QLabel* lbTotal, QLabel* lbCount, int pageIndex, int pageSize,
                           int rows);
    // Asks for a new page size starting from `current`; shows why a typed value is refused. Empty when
    // cancelled, blank or refused.
    static std::optional<int> askPageSize(Messenger& messenger, int current);
    // Writes the page size to the program settings and the session; false (after an error box) when the
    // settings file cannot be written.
    static bool storePageSize(Session& session, Messenger& messenger, int size);
};

} // namespace qv

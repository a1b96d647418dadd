#include "MFramework/XClipboardHistory.h"

#include <deque>

#include "MFramework/XClipboardDataSet.h"
#include "XCAF/XErrorHandler.h"

namespace
{

// Bounded so that a macro filling the clipboard in a loop does not grow the engine.
constexpr size_t kHistoryLength = 200;

std::deque<std::shared_ptr<XClipboardDataSet>>& History()
{
    static std::deque<std::shared_ptr<XClipboardDataSet>> history;
    return history;
}

} // namespace

void XClipboardHistory::Sync() {}

std::shared_ptr<XClipboardDataSet> XClipboardHistory::Get(int index)
{
    Sync();
    if (index < 0 || size_t(index) >= History().size())
        return {};
    return History()[size_t(index)];
}

void XClipboardHistory::PlaceInClipboard(const std::shared_ptr<XClipboardDataSet>& set, bool)
{
    QVAssert(set);
    if (!set)
        return;
    History().push_front(set);
    if (History().size() > kHistoryLength)
        History().pop_back();
}

#include "MacrosWindow/MacrosWindowKeyViewLoop.h"

#include <algorithm>
#include <vector>

#include <QWidget>

#include "HIFramework/QVWindow.h"
#include "Views/ViewList.h"

namespace
{
// The layout's regions in reading order, and whether a list's rows are walked into: the group
// and macro lists are one stop each (their rows take arrows, not Tab), while the action list's
// rows hold fields of their own.
struct Region
{
    const char* id;
    bool intoLists;
};
constexpr Region kRegions[] = {
    {"toolbar", false},  {"groupsColumn", false}, {"macrosColumn", false},
    {"detailColumn", true}, {"column1Buttons", false}, {"column2Buttons", false},
};

// Rows of controls are this far apart at least.
constexpr int kLineHeight = 12;

void Collect(QWidget* parent, bool intoLists, std::vector<std::pair<QPoint, QWidget*>>& found, const QWidget* window)
{
    for (QObject* child : parent->children())
    {
        if (!child->isWidgetType())
            continue;
        auto* widget = static_cast<QWidget*>(child);
        if (widget->isWindow())
            continue;
        if (widget->focusPolicy() & Qt::TabFocus)
            found.emplace_back(widget->mapTo(window, QPoint(0, widget->height() / 2)), widget);
        if (!intoLists && qobject_cast<ViewList*>(widget))
            continue;
        Collect(widget, intoLists, found, window);
    }
}

} // namespace

namespace MacrosWindowKeyViewLoop
{
std::vector<QWidget*> Order(const QWidget* window)
{
    std::vector<QWidget*> order;
    for (const Region& region : kRegions)
    {
        QWidget* area = window->findChild<QWidget*>(QString::fromLatin1(region.id));
        if (!area)
            continue;
        std::vector<std::pair<QPoint, QWidget*>> found;
        Collect(area, region.intoLists, found, window);
        // Top to bottom by the middle of each (controls of one row differ in height), then left
        // to right.
        std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
            const int ay = a.first.y() / kLineHeight, by = b.first.y() / kLineHeight;
            return ay != by ? ay < by : a.first.x() < b.first.x();
        });
        for (const auto& [at, widget] : found)
            order.push_back(widget);
    }
    return order;
}

void Install(QVWindow* window)
{
    if (!window)
        return;
    window->setKeyViewOrder([window] { return Order(window); });
}
} // namespace MacrosWindowKeyViewLoop

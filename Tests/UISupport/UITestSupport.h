// The UI test kit: bringing a window forward as a user does, driving menus through the real
// path, and reading the pixels of a view from a screenshot.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QString>

#include <gtest/gtest.h>

class QVMenu;
class QVView;
class QWidget;

namespace TestSupport
{
// Shows `window` (a QVWindow is made key and ordered front) and waits until Qt has activated it.
::testing::AssertionResult ActivateForTest(QWidget* window);

// Opens a menu as a user does and chooses its items by clicking them.
class MenuDriver
{
public:
    struct Item
    {
        QString title;
        bool enabled = false;
        int state = 0; // the item's on/off/mixed state
        bool separator = false;
        bool submenu = false;
    };

    explicit MenuDriver(QVMenu* menu) : mMenu(menu) {}
    ~MenuDriver();
    MenuDriver(const MenuDriver&) = delete;
    MenuDriver& operator=(const MenuDriver&) = delete;

    // Pops the menu up with `modifierFlags` (Cocoa flags) held on the keyboard of the active
    // window, and waits until it shows.
    ::testing::AssertionResult Open(uint64_t modifierFlags = 0);
    // The items as the open menu shows them.
    std::vector<Item> Items() const;
    std::optional<Item> ItemTitled(const QString& title) const;
    // Clicks the item and waits until the menu has closed.
    ::testing::AssertionResult Choose(const QString& title);
    void Close();

private:
    QVMenu* mMenu;
};

// The colour a screenshot of `grabbed` shows at `point` of `view` (in the view's own
// coordinates, flipped or not); `grabbed` is `view` or one of its ancestors.
QColor PixelAt(const QImage& screenshot, const QWidget* grabbed, const QVView* view, const QPointF& point);
} // namespace TestSupport

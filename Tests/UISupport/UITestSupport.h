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
#include <Qt>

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

    // While the menu is open: presses (or releases) the modifier keys of `modifierFlags` on the
    // menu's window, as the keyboard would, and lets the menu handle them.
    void PressModifiers(uint64_t modifierFlags);
    void ReleaseModifiers(uint64_t modifierFlags);
    // Types `text` on the menu's window (its focus widget receives it: the search field once it
    // holds the focus), and presses one key there.
    void Type(const QString& text);
    void PressKey(Qt::Key key);
    // The widget that holds the keyboard focus inside the menu, and the menu's active item.
    QWidget* FocusWidget() const;
    QString ActiveItemTitle() const;
    // Opens the submenu of the item titled `title` from the keyboard and waits until it shows;
    // the submenu, or null.
    QVMenu* OpenSubmenu(const QString& title);

private:
    QVMenu* mMenu;
};

// The colour a screenshot of `grabbed` shows at `point` of `view` (in the view's own
// coordinates, flipped or not); `grabbed` is `view` or one of its ancestors.
QColor PixelAt(const QImage& screenshot, const QWidget* grabbed, const QVView* view, const QPointF& point);
} // namespace TestSupport

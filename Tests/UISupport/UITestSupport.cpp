#include "UITestSupport.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "TestSupport.h"
#include "Utility/Keyboard/Modifiers.h"

namespace TestSupport
{

::testing::AssertionResult ActivateForTest(QWidget* window)
{
    if (auto* qvWindow = qobject_cast<QVWindow*>(window))
        qvWindow->makeKeyAndOrderFront(nullptr);
    else
    {
        window->show();
        window->activateWindow();
    }
    if (RunMainLoopUntil([&] { return QApplication::activeWindow() == window; }, 5))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the window was not activated";
}

namespace
{
struct HeldModifier
{
    uint64_t flag;
    Qt::Key key;
    Qt::KeyboardModifier modifier;
};
constexpr HeldModifier kHeld[] = {
    {kCocoaShift, Qt::Key_Shift, Qt::ShiftModifier},
    {kCocoaCommand, Qt::Key_Control, Qt::ControlModifier},
    {kCocoaOption, Qt::Key_Alt, Qt::AltModifier},
    {kCocoaControl, Qt::Key_Meta, Qt::MetaModifier},
};

QWindow* KeyboardWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active->windowHandle();
    return nullptr;
}
} // namespace

MenuDriver::~MenuDriver()
{
    Close();
}

::testing::AssertionResult MenuDriver::Open(uint64_t modifierFlags)
{
    QWindow* keyboard = KeyboardWindow();
    if (modifierFlags && !keyboard)
        return ::testing::AssertionFailure() << "no active window to hold the modifiers on";
    // The modifiers go through the window system's path, so the application's idea of the
    // keys held is the one a user's keyboard would give.
    Qt::KeyboardModifiers held;
    for (const HeldModifier& modifier : kHeld)
        if (modifierFlags & modifier.flag)
        {
            held |= modifier.modifier;
            QTest::keyPress(keyboard, modifier.key, held);
        }
    mMenu->popup(QPoint(40, 40));
    const bool shown = RunMainLoopUntil([&] { return mMenu->isVisible(); }, 5);
    for (const HeldModifier& modifier : kHeld)
        if (modifierFlags & modifier.flag)
        {
            held &= ~modifier.modifier;
            QTest::keyRelease(keyboard, modifier.key, held);
        }
    if (!shown)
        return ::testing::AssertionFailure() << "the menu did not open";
    return ::testing::AssertionSuccess();
}

std::vector<MenuDriver::Item> MenuDriver::Items() const
{
    std::vector<Item> items;
    for (QAction* action : mMenu->actions())
    {
        // A hidden item is not shown.
        if (!action->isVisible())
            continue;
        Item item{action->text(), action->isEnabled(), 0, action->isSeparator(), action->menu() != nullptr};
        if (auto* menuItem = qobject_cast<QVMenuItem*>(action))
            item.state = menuItem->state();
        items.push_back(item);
    }
    return items;
}

std::optional<MenuDriver::Item> MenuDriver::ItemTitled(const QString& title) const
{
    for (const Item& item : Items())
        if (item.title == title)
            return item;
    return std::nullopt;
}

::testing::AssertionResult MenuDriver::Choose(const QString& title)
{
    if (!mMenu->isVisible())
        return ::testing::AssertionFailure() << "the menu is not open";
    QAction* chosen = nullptr;
    for (QAction* action : mMenu->actions())
        if (QVMenuItem::TitleWithoutMnemonics(action->text()) == title)
            chosen = action;
    if (!chosen)
        return ::testing::AssertionFailure() << "the menu has no item " << title.toStdString();
    const QRect rect = mMenu->actionGeometry(chosen);
    QTest::mouseMove(mMenu, rect.center());
    QTest::mouseClick(mMenu, Qt::LeftButton, Qt::NoModifier, rect.center());
    if (!RunMainLoopUntil([&] { return !mMenu->isVisible(); }, 5))
        return ::testing::AssertionFailure() << "the menu stayed open after choosing " << title.toStdString();
    return ::testing::AssertionSuccess();
}

void MenuDriver::PressModifiers(uint64_t modifierFlags)
{
    Qt::KeyboardModifiers held = Qt::KeyboardModifiers(QVEvent::QtModifiersFromFlags(mMenu->modifierFlagsNow()));
    for (const HeldModifier& modifier : kHeld)
        if (modifierFlags & modifier.flag)
        {
            held |= modifier.modifier;
            QTest::keyPress(mMenu->windowHandle(), modifier.key, held);
        }
    QCoreApplication::processEvents();
}

void MenuDriver::ReleaseModifiers(uint64_t modifierFlags)
{
    Qt::KeyboardModifiers held = Qt::KeyboardModifiers(QVEvent::QtModifiersFromFlags(mMenu->modifierFlagsNow()));
    for (const HeldModifier& modifier : kHeld)
        if (modifierFlags & modifier.flag)
        {
            held &= ~modifier.modifier;
            QTest::keyRelease(mMenu->windowHandle(), modifier.key, held);
        }
    QCoreApplication::processEvents();
}

void MenuDriver::Type(const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(mMenu->windowHandle(), c.toLatin1());
    QCoreApplication::processEvents();
}

void MenuDriver::PressKey(Qt::Key key)
{
    QTest::keyClick(mMenu->windowHandle(), key);
    QCoreApplication::processEvents();
}

QWidget* MenuDriver::FocusWidget() const
{
    return mMenu->focusWidget();
}

QString MenuDriver::ActiveItemTitle() const
{
    return mMenu->activeAction() ? mMenu->activeAction()->text() : QString();
}

QVMenu* MenuDriver::OpenSubmenu(const QString& title)
{
    QAction* chosen = nullptr;
    for (QAction* action : mMenu->actions())
        if (action->isVisible() && action->text() == title && action->menu())
            chosen = action;
    if (!chosen)
        return nullptr;
    auto* submenu = qobject_cast<QVMenu*>(chosen->menu());
    mMenu->setActiveAction(chosen);
    QTest::keyClick(mMenu->windowHandle(), Qt::Key_Right);
    if (!submenu || !RunMainLoopUntil([&] { return submenu->isVisible(); }, 5))
        return nullptr;
    return submenu;
}

void MenuDriver::Close()
{
    if (mMenu && mMenu->isVisible())
    {
        mMenu->close();
        RunMainLoopUntil([&] { return !mMenu->isVisible(); }, 5);
    }
}

QColor PixelAt(const QImage& screenshot, const QWidget* grabbed, const QVView* view, const QPointF& point)
{
    const QPointF inGrabbed = view->mapTo(grabbed, view->pointToQt(point));
    const QPoint pixel(int(inGrabbed.x()), int(inGrabbed.y()));
    if (!screenshot.rect().contains(pixel))
        return QColor();
    return screenshot.pixelColor(pixel);
}

} // namespace TestSupport

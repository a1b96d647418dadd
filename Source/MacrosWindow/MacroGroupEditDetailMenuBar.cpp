// The group editor's menu-bar section: it shows only the controls the chosen icon and title
// kinds need, stacked 9 points apart, and slides to the height they take.
#include <cmath>

#include "EditorFields/ActionOnChangeTextField.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/RyViewAnimation.h"
#include "MacrosWindow/MacroGroupEditDetailController.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr int kMenuBarRowGap = 9;
const QString kMenuBarUndoTitle = QStringLiteral("Display in Menu Bar Change");

int MenuBarSelectedTag(const QVPopUpButton* popUp)
{
    const QVMenuItem* item = popUp ? popUp->selectedItem() : nullptr;
    return item ? int(item->tag()) : 0;
}

void MenuBarSelectTag(QVPopUpButton* popUp, int64_t tag)
{
    if (!popUp)
        return;
    if (QVMenuItem* item = popUp->menu()->itemWithTag(tag))
        popUp->selectItemAtIndex(int(popUp->menu()->items().indexOf(item)));
}

// Whole points: a row never sits on a fraction.
int MenuBarBottom(const QVView* view)
{
    return int(std::trunc(view->frame().y() + view->frame().height()));
}

void MenuBarMoveTo(QVView* view, double x, int top)
{
    if (view)
        view->setFrameOrigin(QPointF(std::trunc(x), top));
}

void MenuBarSetHidden(QWidget* view, bool hidden)
{
    if (view)
        view->setHidden(hidden);
}
} // namespace

void MacroGroupEditDetailController::setupDisplayInMenuBar()
{
    updateDisplayInMenuBar();
}

int MacroGroupEditDetailController::LayoutIconRow(const MMacroDisplayInMenuBar& display)
{
    if (!i_displayInMenuBarIconPopUp)
        return 0;
    MenuBarSetHidden(mNamedClipboardPopUp, true);
    MenuBarSetHidden(i_displayInMenuBarIcon, true);
    i_displayInMenuBarIconPopUp->selectItemAtIndex(int(display.GetIconType()));
    qvr::qvr_resizeHorizontallyToFit(i_displayInMenuBarIconPopUp);
    const QRectF popUp = i_displayInMenuBarIconPopUp->frame();
    int bottom = MenuBarBottom(i_displayInMenuBarIconPopUp);
    switch (display.GetIconType())
    {
    case kMacroDisplayInMenuBarIconCustom:
        if (i_displayInMenuBarIcon)
        {
            i_displayInMenuBarIcon->setIcon(display.GetIcon(), true);
            i_displayInMenuBarIcon->setHidden(false);
            MenuBarMoveTo(i_displayInMenuBarIcon, popUp.x() + popUp.width() + 3, int(std::trunc(popUp.y())));
            bottom = MenuBarBottom(i_displayInMenuBarIcon);
        }
        break;
    case kMacroDisplayInMenuBarIconNamedClipboard:
        if (i_displayInMenuBarNamedClipboardPopupMenuController)
            i_displayInMenuBarNamedClipboardPopupMenuController->setNamedClipboardUID(display.GetClipboardUID());
        MenuBarSetHidden(mNamedClipboardPopUp, false);
        break;
    default:
        break;
    }
    return bottom;
}

int MacroGroupEditDetailController::LayoutTitleRow(const MMacroDisplayInMenuBar& display, int top)
{
    if (!i_displayInMenuBarTitlePopUp)
        return top;
    for (QWidget* view : {static_cast<QWidget*>(mVariablePopUp.data()),
                          static_cast<QWidget*>(i_displayInMenuBarTitleVariableTextField.data()),
                          static_cast<QWidget*>(mInsertTokenPopUp.data()),
                          static_cast<QWidget*>(i_displayInMenuBarTitleTextField.data()),
                          static_cast<QWidget*>(i_displayInMenuBarPeriodicUpdatePopUp.data())})
        MenuBarSetHidden(view, true);
    i_displayInMenuBarTitlePopUp->selectItemAtIndex(int(display.GetTitleType()));
    qvr::qvr_resizeHorizontallyToFit(i_displayInMenuBarTitlePopUp);
    MenuBarMoveTo(i_displayInMenuBarTitlePopUp, i_displayInMenuBarTitlePopUp->frame().x(), top);
    int bottom = MenuBarBottom(i_displayInMenuBarTitlePopUp);
    const MacroDisplayInMenuBarTitleType kind = display.GetTitleType();
    if (kind != kMacroDisplayInMenuBarTitleCustom && kind != kMacroDisplayInMenuBarTitleVariable)
        return bottom;
    // The field runs from the title pop-up to the section's right edge, leaving room for its
    // menu at the row's end.
    const bool custom = kind == kMacroDisplayInMenuBarTitleCustom;
    ActionOnChangeTextField* field =
        custom ? i_displayInMenuBarTitleTextField.data() : i_displayInMenuBarTitleVariableTextField.data();
    QVPopUpButton* menu = custom ? mInsertTokenPopUp.data() : mVariablePopUp.data();
    const QRectF popUp = i_displayInMenuBarTitlePopUp->frame();
    const double sectionWidth = i_displayInMenuBarView ? i_displayInMenuBarView->frame().width() : 0;
    const double menuWidth = menu ? menu->frame().width() : 0;
    const double left = std::trunc(popUp.x() + popUp.width() + 3);
    // The row ends where the icon pop-up's row begins, the section's margin.
    const double margin = std::trunc(i_displayInMenuBarIconPopUp ? i_displayInMenuBarIconPopUp->frame().x() : 0);
    if (field)
    {
        const double width = std::max(40.0, std::trunc(sectionWidth - margin - left - menuWidth - 4));
        field->setFrame(QRectF(left, top, width, field->frame().height()));
        field->setStringValue(custom ? display.GetTitle() : display.GetTitleVariable());
        field->setHidden(false);
    }
    if (menu)
    {
        MenuBarMoveTo(menu, sectionWidth - margin - menuWidth, top);
        menu->setHidden(false);
    }
    if (!custom || !i_displayInMenuBarPeriodicUpdatePopUp)
        return bottom;
    QVPopUpButton* period = i_displayInMenuBarPeriodicUpdatePopUp;
    MenuBarMoveTo(period, period->frame().x(), bottom + kMenuBarRowGap);
    const int64_t seconds = std::max<int64_t>(0, display.GetTitleRefreshPeriod());
    // A stored period that no item offers gets an item of its own, so it is shown and kept.
    if (!period->menu()->itemWithTag(seconds))
    {
        QVMenuItem* item = period->menu()->addItemWithTitle(
            QVFormat(qvr::localized(QStringLiteral("Update every %ld seconds")), seconds), QByteArray());
        item->setTag(seconds);
        item->setEnabled(true);
    }
    MenuBarSelectTag(period, seconds);
    period->setHidden(false);
    return MenuBarBottom(period);
}

void MacroGroupEditDetailController::updateDisplayInMenuBar()
{
    const MMacroGroup* group = macroGroup();
    if (!group)
        return;
    const MMacroDisplayInMenuBar& display = group->GetDisplayInMenuBar();
    MenuBarSelectTag(i_displayInMenuBarPopUp, display.GetDisplay() ? 1 : 0);
    if (!i_displayInMenuBarView)
        return;
    if (!display.GetDisplay())
    {
        if (!i_displayInMenuBarView->isHidden())
            RyViewAnimation::setHiddenBySliding(true, i_displayInMenuBarView, true);
        return;
    }
    int bottom = LayoutIconRow(display);
    bottom = LayoutTitleRow(display, bottom + kMenuBarRowGap);
    if (i_displayInMenuBarIncludeAllMacros)
    {
        MenuBarSelectTag(i_displayInMenuBarIncludeAllMacros, display.GetIncludeAllMacros() ? 1 : 0);
        qvr::qvr_resizeHorizontallyToFit(i_displayInMenuBarIncludeAllMacros);
        MenuBarMoveTo(i_displayInMenuBarIncludeAllMacros, i_displayInMenuBarIncludeAllMacros->frame().x(),
                      bottom + kMenuBarRowGap);
        bottom = MenuBarBottom(i_displayInMenuBarIncludeAllMacros);
    }
    if (i_displayInMenuBarIncludeIcons)
    {
        i_displayInMenuBarIncludeIcons->setState(display.GetIncludeMacroIcons() ? 1 : 0);
        MenuBarMoveTo(i_displayInMenuBarIncludeIcons, i_displayInMenuBarIncludeIcons->frame().x(),
                      bottom + kMenuBarRowGap);
        bottom = MenuBarBottom(i_displayInMenuBarIncludeIcons);
    }
    const int height = bottom + kMenuBarRowGap;
    if (i_displayInMenuBarView->isHidden())
    {
        i_displayInMenuBarView->setFrameSize(QSizeF(i_displayInMenuBarView->frame().width(), height));
        RyViewAnimation::setHiddenBySliding(false, i_displayInMenuBarView, true);
    }
    else
        RyViewAnimation::setHeightBySlidingToHeight(height, i_displayInMenuBarView, true);
}

void MacroGroupEditDetailController::doDisplayInMenuBarAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->GetDisplayInMenuBar().SetDisplay(MenuBarSelectedTag(i_displayInMenuBarPopUp) != 0);
    updateDisplayInMenuBar();
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::doDisplayInMenuBarIconTypeChanged(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_displayInMenuBarIconPopUp)
        return;
    const int kind = i_displayInMenuBarIconPopUp->indexOfSelectedItem();
    if (kind < kMacroDisplayInMenuBarIconNo || kind > kMacroDisplayInMenuBarIconNamedClipboard)
        return;
    group->GetDisplayInMenuBar().SetIconType(MacroDisplayInMenuBarIconType(kind));
    updateDisplayInMenuBar();
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::doDisplayInMenuBarTitleTypeChanged(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_displayInMenuBarTitlePopUp)
        return;
    const int kind = i_displayInMenuBarTitlePopUp->indexOfSelectedItem();
    if (kind < kMacroDisplayInMenuBarTitleNo || kind > kMacroDisplayInMenuBarTitleVariable)
        return;
    group->GetDisplayInMenuBar().SetTitleType(MacroDisplayInMenuBarTitleType(kind));
    updateDisplayInMenuBar();
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::doDisplayInMenuBarIconChanged(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->GetDisplayInMenuBar().SetIcon(i_displayInMenuBarIcon ? i_displayInMenuBarIcon->icon() : XIcon());
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::doDisplayInMenuBarPeriodicUpdateChanged(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_displayInMenuBarPeriodicUpdatePopUp)
        return;
    group->GetDisplayInMenuBar().SetTitleRefreshPeriod(MenuBarSelectedTag(i_displayInMenuBarPeriodicUpdatePopUp));
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::doDisplayInMenuBarIncludeAllMacrosChanged(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_displayInMenuBarIncludeAllMacros)
        return;
    qvr::qvr_resizeHorizontallyToFit(i_displayInMenuBarIncludeAllMacros);
    group->GetDisplayInMenuBar().SetIncludeAllMacros(MenuBarSelectedTag(i_displayInMenuBarIncludeAllMacros) != 0);
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::doDisplayInMenuBarIncludeIconsChanged(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_displayInMenuBarIncludeIcons)
        return;
    group->GetDisplayInMenuBar().SetIncludeMacroIcons(i_displayInMenuBarIncludeIcons->state() != 0);
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::doDisplayInMenuBarTitleTextChanged(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_displayInMenuBarTitleTextField)
        return;
    group->GetDisplayInMenuBar().SetTitle(i_displayInMenuBarTitleTextField->stringValue());
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::doDisplayInMenuBarTitleVariableChanged(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_displayInMenuBarTitleVariableTextField)
        return;
    group->GetDisplayInMenuBar().SetTitleVariable(i_displayInMenuBarTitleVariableTextField->stringValue());
    save(kMenuBarUndoTitle);
}

XIcon MacroGroupEditDetailController::displayInMenuBarIconGetXIcon() const
{
    const MMacroGroup* group = macroGroup();
    return group ? group->GetDisplayInMenuBar().GetIcon() : XIcon();
}

void MacroGroupEditDetailController::displayInMenuBarIconChooseXIcon(const XIcon& icon)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->GetDisplayInMenuBar().SetIcon(icon);
    if (i_displayInMenuBarIcon)
        i_displayInMenuBarIcon->setIcon(icon, true);
    save(kMenuBarUndoTitle);
}

void MacroGroupEditDetailController::namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController*,
                                                                                 const QString& uid)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->GetDisplayInMenuBar().SetIconClipboardUID(uid);
    save(kMenuBarUndoTitle);
}

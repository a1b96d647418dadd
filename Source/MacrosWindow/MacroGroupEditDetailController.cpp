#include "MacrosWindow/MacroGroupEditDetailController.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <QLineEdit>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/RyViewAnimation.h"
#include "IconChooser/IconChooserWindowController.h"
#include "Defines/QVOpen.h"
#include "MacrosWindow/DetailEditorSupport.h"
#include "MacrosWindow/MacrosWindowChange.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroSharing.h"
#include "ThemeEditor/ThemeEditorWindowController.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
constexpr const char* kGroupEditorLayout = "MacroGroupEditDetailView";

bool GroupEditorChecked(const QVButton* button)
{
    return button && button->state() != 0;
}

void GroupEditorSetChecked(QVButton* button, bool on)
{
    if (button)
        button->setState(on ? 1 : 0);
}

void GroupEditorSetEnabled(QWidget* control, bool enabled)
{
    if (control)
        control->setEnabled(enabled);
}

int GroupEditorSelectedIndex(const QVPopUpButton* popUp)
{
    return popUp ? popUp->indexOfSelectedItem() : 0;
}
} // namespace

MacroGroupEditDetailController::MacroGroupEditDetailController(QVScrollView* container) : mContainer(container)
{
    if (container)
        mLoaded = LoadLayout();
}

MacroGroupEditDetailController::~MacroGroupEditDetailController()
{
    if (i_availableApplicationsController)
        i_availableApplicationsController->clearController();
    if (i_displayInMenuBarNamedClipboardPopupMenuController)
        i_displayInMenuBarNamedClipboardPopupMenuController->setController(nullptr);
}

void MacroGroupEditDetailController::InstallClasses()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    EditorFields::InstallClasses();
    QVLayoutLoader::RegisterClass<ThemeEditorActivationView>();
    QVLayoutLoader::RegisterOwnerClass(MacroGroupEditDetailController::staticMetaObject,
                                       [] { return new MacroGroupEditDetailController; });
}

std::unique_ptr<MacroGroupEditDetailController> MacroGroupEditDetailController::initWithScrollViewContainer(
    QVScrollView* container)
{
    auto editor = std::make_unique<MacroGroupEditDetailController>(container);
    if (!editor->loaded())
        return nullptr;
    return editor;
}

bool MacroGroupEditDetailController::LoadLayout()
{
    InstallClasses();
    if (!qvr::qvr_cachedNibNamed(QString::fromLatin1(kGroupEditorLayout), this) || !i_view)
    {
        QVLog("always", "The macro group editor could not be built");
        return false;
    }
    i_displayInMenuBarNamedClipboardPopupMenuController =
        new NamedClipboardPopupMenuController(mNamedClipboardPopUp, this, this);
    i_displayInMenuBarVariablePopupMenuController = new VariablePopupMenuController(
        mVariablePopUp, i_displayInMenuBarTitleVariableTextField, this, this);
    i_displayInMenuBarInsertTokenPopupMenuController =
        new InsertTokenPopupMenuController(mInsertTokenPopUp, i_displayInMenuBarTitleTextField, this, this);
    if (i_availableApplicationsInsertionSpot)
        i_availableApplicationsController =
            std::make_unique<AddRemoveApplicationController>(i_availableApplicationsInsertionSpot, this);
    // The layout gives the items' titles; their tags are the stored values.
    const auto tagItems = [](QVPopUpButton* popUp, std::initializer_list<int64_t> tags) {
        if (!popUp)
            return;
        const QList<QVMenuItem*> items = popUp->menu()->items();
        auto tag = tags.begin();
        for (QVMenuItem* item : items)
            if (tag != tags.end())
                item->setTag(*tag++);
    };
    tagItems(i_displayInMenuBarPopUp, {0, 1});
    tagItems(i_displayInMenuBarIncludeAllMacros, {1, 0});
    tagItems(i_displayInMenuBarPeriodicUpdatePopUp, {0, 1, 5, 10, 30, 60, 300, 3600});
    for (IconChooserImageView* well : {i_titleImage.data(), i_displayInMenuBarIcon.data()})
        if (well)
            well->setTarget(this);
    // The controls of the name row, by their distance from the editor's top (the layout's sections
    // are placed by Restack).
    const QVView* sectionViews[] = {i_disabledOnThisMacContainer, i_availablePopUp, i_availableApplicationsInsertionSpot,
                                    i_availableWindowPopUp, i_availableWindowContainer, i_activatePopUp, i_activateView,
                                    i_displayInMenuBarPopUp, i_displayInMenuBarView};
    for (QObject* child : i_view->children())
        if (auto* view = qobject_cast<QVView*>(child);
            view && std::find(std::begin(sectionViews), std::end(sectionViews), view) == std::end(sectionViews))
            mNameRow.emplace_back(view, i_view->frame().height() - view->frame().y());
    // The menu-bar section places its rows itself as the kinds change.
    if (i_displayInMenuBarView)
        i_displayInMenuBarView->setAutoresizesSubviews(false);
    DetailEditorSupport::InstallAsDocument(mContainer, i_view);
    return true;
}

MMacroGroup* MacroGroupEditDetailController::macroGroup() const
{
    return MMacroSerializedObject::FindMacroGroupByUID(i_macroGroup.GetUID());
}

bool MacroGroupEditDetailController::IsDefault(const MMacroGroup* group) const
{
    return group && group->IsDefaultMacroGroup();
}

void MacroGroupEditDetailController::ShowTitleImage(const MMacroGroup* group)
{
    if (i_titleImage && group)
        i_titleImage->setIcon(group->GetXIconWithDisabledBadge(), group->HasCustomIcon());
}

void MacroGroupEditDetailController::SlideHidden(QVView* view, bool hide, bool animate)
{
    if (view && view->isHidden() != hide)
        RyViewAnimation::setHiddenBySliding(hide, view, animate);
}

void MacroGroupEditDetailController::setMacroGroup(const MMacroGroup* group)
{
    if (!group)
    {
        QVAssertFailed("inMacroGroup");
        return;
    }
    RyViewAnimation::disableAnimations();
    // 1, 2.
    i_macroGroup = group;
    i_themeEditorUID = group->GetUID();
    const bool isDefault = IsDefault(group);
    if (i_themeStyleButton)
    {
        i_themeStyleButton->setController(this);
        i_themeStyleButton->setupForMacroGroup(group);
        if (ThemeEditorWindowController::isVisible())
            ThemeEditorWindowController::setMacroGroup(group, false);
        if (isDefault)
            i_themeStyleButton->deselect();
    }
    // 3, 4.
    ShowTitleImage(group);
    if (i_titleTextField)
    {
        i_titleTextField->setStringValue(group->GetName());
        MMacroDomain* domain = MMacroDomain::Get();
        const bool domainDefault = isDefault && domain && domain->GetDefaultMacroGroup() == group;
        i_titleTextField->setEditable(!domainDefault);
    }
    // 5.
    setEnabled(group->IsActive());
    // 6.
    const MFrontWindowCondition& window = group->GetFrontWindowCondition();
    if (i_availablePopUp)
        i_availablePopUp->selectItemAtIndex(int(group->GetAppTarget().GetTargetingType()));
    if (i_availableWindowPopUp)
        i_availableWindowPopUp->selectItemAtIndex(int(window.GetType()));
    if (i_availableWindowTextField)
        i_availableWindowTextField->setStringValue(window.GetTitle());
    SlideHidden(i_availableWindowContainer, !window.UsesTitle(), false);
    // 7.
    if (i_activatePopUp)
        i_activatePopUp->selectItemAtIndex(int(group->GetActivateType()));
    // 8.
    for (QWidget* control : {static_cast<QWidget*>(i_availablePopUp.data()),
                             static_cast<QWidget*>(i_availableWindowPopUp.data()),
                             static_cast<QWidget*>(i_activatePopUp.data()),
                             static_cast<QWidget*>(i_disabledOnThisMac.data())})
        GroupEditorSetEnabled(control, !isDefault);
    GroupEditorSetEnabled(i_disabledOnAllMacs, !isDefault && !group->IsDisabledForAllMacs());
    // 9.
    if (i_defaultToDisabledLabel)
        i_defaultToDisabledLabel->setHidden(!group->IsDisabledForMacsByDefault());
    const bool disabledHere = group->IsDisabledForThisMac();
    GroupEditorSetChecked(i_disabledOnThisMac, disabledHere);
    // 10.
    SlideHidden(i_disabledOnThisMacContainer, !MMacroSharing::IsSharing() && !disabledHere, false);
    // 11.
    UpdateApplicationList();
    // 12.
    const bool normal = group->GetActivateType() == kMacroGroupActivateNormal;
    if (normal)
    {
        SlideHidden(i_activateView, true, false);
        if (i_themeStyleButton)
            i_themeStyleButton->deselect();
    }
    // 13.
    ReloadHotKey(group);
    // 14.
    GroupEditorSetChecked(i_activateStatusMenu, group->GetAddToStatusMenu());
    GroupEditorSetChecked(i_activateMacroPalette, group->GetAddToMacroPalette());
    GroupEditorSetChecked(i_activateDisplayToggle, group->GetDisplayToggle());
    updateDisplayToggleEnable();
    GroupEditorSetChecked(i_paletteUnderMouse, group->GetPaletteUnderMouse());
    // 15.
    if (!normal)
    {
        if (i_themeStyleButton && ThemeEditorWindowController::isVisible())
            i_themeStyleButton->selectShow(false);
        SlideHidden(i_activateView, false, false);
    }
    // 16.
    setupDisplayInMenuBar();
    Restack();
    RyViewAnimation::enableAnimations();
}

void MacroGroupEditDetailController::clearMacroGroup()
{
    if (!i_themeEditorUID.isEmpty())
    {
        ThemeEditorWindowController::clearThemeEditorWindowConnectionUID(i_themeEditorUID);
        i_themeEditorUID.clear();
    }
    if (i_themeStyleButton)
    {
        i_themeStyleButton->clearMacroGroup();
        i_themeStyleButton->deselect();
    }
    i_macroGroup = nullptr;
}

void MacroGroupEditDetailController::editName()
{
    DetailEditorSupport::EditName(i_titleTextField, i_view);
}

void MacroGroupEditDetailController::updateForThemeChange()
{
    if (i_themeStyleButton)
        i_themeStyleButton->updateDisplay();
}

void MacroGroupEditDetailController::SetEnabledButton(const MMacroGroup* group, bool enabled)
{
    if (!i_enableButton)
        return;
    i_enableButton->setState(enabled ? 1 : 0);
    i_enableButton->setEnabled(!IsDefault(group));
    i_enableButton->setToolTip(qvr::localized(enabled ? QStringLiteral("EnabledToolTip")
                                                      : QStringLiteral("DisabledToolTip")));
}

void MacroGroupEditDetailController::setEnabled(bool enabled)
{
    const MMacroGroup* group = macroGroup();
    if (IsDefault(group) && !enabled)
        QVAssertFailed("!(defaultGroup && !enabled)");
    SetEnabledButton(group, enabled);
    ShowTitleImage(group);
}

void MacroGroupEditDetailController::Restack()
{
    if (!i_view || !i_titleImage)
        return;
    // The sections stand in one column under the name row, each 6 points below the one above;
    // a hidden section takes no room, so the editor is as tall as what it shows.
    constexpr double kGap = 6;
    const QVView* sections[] = {i_disabledOnThisMacContainer, i_availablePopUp, i_availableApplicationsInsertionSpot,
                                i_availableWindowPopUp, i_availableWindowContainer, i_activatePopUp, i_activateView,
                                i_displayInMenuBarPopUp, i_displayInMenuBarView};
    const double nameRow = 8 + i_titleImage->frame().height();
    double height = nameRow;
    for (const QVView* section : sections)
        if (section && !section->isHidden() && section->frame().height() > 0)
            height += kGap + section->frame().height();
    height = std::trunc(height + kGap);
    // Bottom-up: the name row keeps its distance from the top as the height changes.
    i_view->setFrameSize(QSizeF(i_view->frame().width(), height));
    for (const auto& [view, fromTop] : mNameRow)
        if (view)
            view->setFrameOrigin(QPointF(view->frame().x(), height - fromTop));
    double top = nameRow;
    for (const QVView* constSection : sections)
    {
        auto* section = const_cast<QVView*>(constSection);
        if (!section || section->isHidden())
            continue;
        // An empty list takes no room, not even its gap.
        if (section->frame().height() <= 0)
        {
            section->setFrameOrigin(QPointF(section->frame().x(), height - top));
            continue;
        }
        top += kGap;
        section->setFrameOrigin(QPointF(section->frame().x(), height - top - section->frame().height()));
        top += section->frame().height();
    }
}

void MacroGroupEditDetailController::save(const QString& undoTitle)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    ShowTitleImage(group);
    Restack();
    MacrosWindowInterface::NoteChange(undoTitle,
                                      MacrosWindowChange(kMacrosWindowChangeGroupsChanged, this, group));
}

void MacroGroupEditDetailController::doTitleChangedAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_titleTextField)
        return;
    group->SetName(i_titleTextField->stringValue());
    save(QStringLiteral("Title Change"));
}

void MacroGroupEditDetailController::doIconChangedAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->SetCustomIcon(i_titleImage ? i_titleImage->icon() : XIcon());
    save(QStringLiteral("Icon Change"));
}

void MacroGroupEditDetailController::doEnableAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || IsDefault(group) || !i_enableButton)
        return;
    const bool enabled = GroupEditorChecked(i_enableButton);
    group->SetIsActive(enabled);
    setEnabled(enabled);
    save(enabled ? QStringLiteral("Enable Macro Group") : QStringLiteral("Disable Macro Group"));
}

void MacroGroupEditDetailController::doDisabledOnThisMacAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || IsDefault(group) || !i_disabledOnThisMac)
        return;
    const bool disabled = GroupEditorChecked(i_disabledOnThisMac);
    group->SetDisabledForThisMac(disabled);
    GroupEditorSetEnabled(i_disabledOnAllMacs, !group->IsDisabledForAllMacs());
    save(disabled ? QStringLiteral("Disabled Macro Group For This Mac")
                  : QStringLiteral("Undisabled Macro Group For This Mac"));
}

void MacroGroupEditDetailController::doDisableOnAllMacsAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || IsDefault(group))
        return;
    group->SetDisabledForAllMacs();
    GroupEditorSetEnabled(i_disabledOnAllMacs, false);
    GroupEditorSetChecked(i_disabledOnThisMac, true);
    if (i_defaultToDisabledLabel)
        i_defaultToDisabledLabel->setHidden(false);
    save(QStringLiteral("Disabled Macro Group For All Macs"));
}

void MacroGroupEditDetailController::doAvailableAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || IsDefault(group))
        return;
    const int kind = GroupEditorSelectedIndex(i_availablePopUp);
    if (kind < 0 || kind >= MMacroAppTarget::kTypeCount)
        return;
    // The list itself stays, so choosing a restricted kind again shows it unchanged.
    group->GetAppTarget().SetTargetingType(MacroAppTargetType(kind));
    UpdateApplicationList();
    save(QStringLiteral("Targeting Change"));
}

void MacroGroupEditDetailController::doAvailableWindowAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || IsDefault(group))
        return;
    const int kind = GroupEditorSelectedIndex(i_availableWindowPopUp);
    if (kind < 0 || kind >= MFrontWindowCondition::kTypeCount)
        return;
    MFrontWindowCondition& window = group->GetFrontWindowCondition();
    const QString title = window.GetTitle();
    window = FrontWindowConditionType(kind);
    window.SetTitle(title);
    SlideHidden(i_availableWindowContainer, !window.UsesTitle(), true);
    save(QStringLiteral("Targeting Change"));
    Restack();
}

void MacroGroupEditDetailController::doAvailableWindowTitleChangedAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_availableWindowTextField)
        return;
    group->GetFrontWindowCondition().SetTitle(i_availableWindowTextField->stringValue());
    save(QStringLiteral("Targeting Change"));
}

void MacroGroupEditDetailController::ReloadHotKey(const MMacroGroup* group)
{
    if (!i_activateHotKeyView || !group)
        return;
    i_activateHotKeyView->setIncludeModifiers(HotKeyViewModifiers::kInclude);
    i_activateHotKeyView->setModifiers(group->GetModifiers(), group->GetKeyCode());
    GroupEditorSetChecked(i_activateHotKeyEnable, i_activateHotKeyView->goodKey());
}

void MacroGroupEditDetailController::doActivateAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || IsDefault(group))
        return;
    const int kind = GroupEditorSelectedIndex(i_activatePopUp);
    if (kind < 0 || kind > kMacroGroupActivateActiveAndAlwaysWithPalette)
        return;
    group->SetActivateType(MacroGroupActivateType(kind));
    if (i_activateHotKeyView)
    {
        group->SetHotKey(i_activateHotKeyView->keyCode(), i_activateHotKeyView->modifiers());
        GroupEditorSetChecked(i_activateHotKeyEnable, i_activateHotKeyView->goodKey());
    }
    group->SetAddToMacroPalette(GroupEditorChecked(i_activateMacroPalette));
    group->SetAddToStatusMenu(GroupEditorChecked(i_activateStatusMenu));
    group->SetDisplayToggle(GroupEditorChecked(i_activateDisplayToggle));
    updateDisplayToggleEnable();
    save(QStringLiteral("Activation Change"));
    SlideHidden(i_activateView, kind == kMacroGroupActivateNormal, true);
    Restack();
}

void MacroGroupEditDetailController::doActivateHotKeyEnableAction(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group || !i_activateHotKeyEnable)
        return;
    if (GroupEditorChecked(i_activateHotKeyEnable))
    {
        // A key is recorded in the field, which turns the box on through the activation action.
        if (!i_activateHotKeyView || !i_activateHotKeyView->goodKey())
            GroupEditorSetChecked(i_activateHotKeyEnable, false);
        if (i_activateHotKeyView)
            if (QVWindow* window = i_activateHotKeyView->qvWindow())
                window->makeFirstResponder(i_activateHotKeyView);
    }
    else
        group->SetHotKey(MMacroGroup::kNoKeyCode, 0);
    if (i_activateHotKeyView)
    {
        i_activateHotKeyView->setIncludeModifiers(HotKeyViewModifiers::kInclude);
        i_activateHotKeyView->setModifiers(group->GetModifiers(), group->GetKeyCode());
    }
    updateDisplayToggleEnable();
    save(QStringLiteral("Activation Change"));
}

void MacroGroupEditDetailController::doActivateCheckbox(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->SetAddToMacroPalette(GroupEditorChecked(i_activateMacroPalette));
    group->SetAddToStatusMenu(GroupEditorChecked(i_activateStatusMenu));
    group->SetDisplayToggle(GroupEditorChecked(i_activateDisplayToggle));
    updateDisplayToggleEnable();
    save(QStringLiteral("Activation Change"));
}

void MacroGroupEditDetailController::doPaletteUnderMouseCheckbox(QObject*)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->SetPaletteUnderMouse(GroupEditorChecked(i_paletteUnderMouse));
    save(QStringLiteral("Activation Change"));
}

void MacroGroupEditDetailController::doMacroGroupHelp(QObject*)
{
    qvr::qvOpenKeyedURL(QStringLiteral("MacroGroupHelpURL"));
}

void MacroGroupEditDetailController::updateDisplayToggleEnable()
{
    GroupEditorSetEnabled(i_activateDisplayToggle, GroupEditorChecked(i_activateHotKeyEnable) ||
                                                       GroupEditorChecked(i_activateMacroPalette) ||
                                                       GroupEditorChecked(i_activateStatusMenu));
}

void MacroGroupEditDetailController::UpdateApplicationList()
{
    if (i_availableApplicationsController)
        i_availableApplicationsController->updateDisplay();
}

std::optional<bool> MacroGroupEditDetailController::addRemoveApplicationNeedAdd(AddRemoveApplicationController*)
{
    const MMacroGroup* group = macroGroup();
    return group && group->GetAppTarget().GetTargetingType() != kMacroAppTargetAll;
}

const XApplicationList&
MacroGroupEditDetailController::addRemoveApplicationApplicationList(AddRemoveApplicationController*)
{
    static XApplicationList empty;
    MMacroGroup* group = macroGroup();
    if (group && group->GetAppTarget().GetTargetingType() != kMacroAppTargetAll)
        return std::as_const(*group).GetAppTarget().GetApplicationList();
    empty.Empty();
    return empty;
}

void MacroGroupEditDetailController::setAddRemoveApplicationApplicationList(AddRemoveApplicationController*,
                                                                            const XApplicationList& applications)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->GetAppTarget().SetAppTargetingList(applications);
    // The rows first, so the editor's column takes their new height.
    UpdateApplicationList();
    save(QStringLiteral("Targeting Change"));
}

void MacroGroupEditDetailController::iconChooserImageViewChooseXIcon(IconChooserImageView* well, const XIcon& icon)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    if (well && well == i_titleImage)
    {
        group->SetCustomIcon(icon);
        save(QStringLiteral("Icon Change"));
    }
    else if (well && well == i_displayInMenuBarIcon)
        displayInMenuBarIconChooseXIcon(icon);
    else
        QVAssertFailed("false");
}

void MacroGroupEditDetailController::iconChooserImageViewDidDoubleClick(IconChooserImageView* well)
{
    const MMacroGroup* group = macroGroup();
    if (!group)
        return;
    if (well && well == i_titleImage)
        IconChooserWindowController::showIconChooserWithIcon(group->GetXIcon());
    else if (well && well == i_displayInMenuBarIcon)
        IconChooserWindowController::showIconChooserWithIcon(displayInMenuBarIconGetXIcon());
    else
        QVAssertFailed("false");
}

void MacroGroupEditDetailController::themeEditorActivationViewSaveTheme(ThemeEditorActivationView*,
                                                                       const ThemedPaletteInfo& info)
{
    MMacroGroup* group = macroGroup();
    if (!group)
        return;
    group->SetPaletteStyle(info);
    save(QStringLiteral("Theme Change"));
}

// The macro group editor of the Macros window's detail area: every setting of the shown group
// but its macros (name, icon, enabling here and on other machines, where and how the group is
// available, how it is activated, its palette theme and its menu-bar item). It keeps no copy of
// the group: each control writes its one setting straight into the group (looked up again by
// UID every time, so a deleted group turns every action into nothing) and commits it through
// MacrosWindowInterface::NoteChange; the controls are refilled only by setMacroGroup. Built from
// the layout "MacroGroupEditDetailView". Main thread only.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Icons/IconChooserImageView.h"
#include "EditorFields/InsertTokenPopupMenuController.h"
#include "EditorFields/Popups/NamedClipboardPopupMenuController.h"
#include "EditorFields/QVVariablesEditor.h"
#include "EditorFields/Recording/HotKeyView.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "MacrosWindow/AddRemoveApplicationController.h"
#include "Macros/MCachedMacroSerializedObject.h"
#include "Macros/MMacroGroup.h"
#include "ThemeEditor/ThemeEditorActivationView.h"

class QVScrollView;

class MacroGroupEditDetailController : public QObject,
                                       public AddRemoveApplicationProtocol,
                                       public IconChooserImageViewProtocol,
                                       public ThemeEditorActivationProtocol,
                                       public NamedClipboardPopupMenuProtocol,
                                       public VariablePopupMenuProtocol,
                                       public InsertTokenPopupMenuProtocol
{
    Q_OBJECT
    Q_PROPERTY(QVView* view READ view WRITE setView)
    Q_PROPERTY(IconChooserImageView* titleImage READ titleImage WRITE setTitleImage)
    Q_PROPERTY(ActionOnChangeTextField* titleTextField READ titleTextField WRITE setTitleTextField)
    Q_PROPERTY(QVButton* enableButton READ enableButton WRITE setEnableButton)
    Q_PROPERTY(QVPopUpButton* availablePopUp READ availablePopUp WRITE setAvailablePopUp)
    Q_PROPERTY(QVView* availableApplicationsInsertionSpot READ availableApplicationsInsertionSpot WRITE
                   setAvailableApplicationsInsertionSpot)
    Q_PROPERTY(QVPopUpButton* availableWindowPopUp READ availableWindowPopUp WRITE setAvailableWindowPopUp)
    Q_PROPERTY(ActionOnChangeTextField* availableWindowTextField READ availableWindowTextField WRITE
                   setAvailableWindowTextField)
    Q_PROPERTY(QVView* availableWindowContainer READ availableWindowContainer WRITE setAvailableWindowContainer)
    Q_PROPERTY(QVPopUpButton* activatePopUp READ activatePopUp WRITE setActivatePopUp)
    Q_PROPERTY(QVView* activateView READ activateView WRITE setActivateView)
    Q_PROPERTY(QVButton* activateHotKeyEnable READ activateHotKeyEnable WRITE setActivateHotKeyEnable)
    Q_PROPERTY(HotKeyView* activateHotKeyView READ activateHotKeyView WRITE setActivateHotKeyView)
    Q_PROPERTY(QVButton* activateStatusMenu READ activateStatusMenu WRITE setActivateStatusMenu)
    Q_PROPERTY(QVButton* activateMacroPalette READ activateMacroPalette WRITE setActivateMacroPalette)
    Q_PROPERTY(QVButton* activateDisplayToggle READ activateDisplayToggle WRITE setActivateDisplayToggle)
    Q_PROPERTY(QVButton* paletteUnderMouse READ paletteUnderMouse WRITE setPaletteUnderMouse)
    Q_PROPERTY(QVView* disabledOnThisMacContainer READ disabledOnThisMacContainer WRITE setDisabledOnThisMacContainer)
    Q_PROPERTY(QVButton* disabledOnThisMac READ disabledOnThisMac WRITE setDisabledOnThisMac)
    Q_PROPERTY(QVButton* disabledOnAllMacs READ disabledOnAllMacs WRITE setDisabledOnAllMacs)
    Q_PROPERTY(QVView* defaultToDisabledLabel READ defaultToDisabledLabel WRITE setDefaultToDisabledLabel)
    Q_PROPERTY(ThemeEditorActivationView* themeStyleButton READ themeStyleButton WRITE setThemeStyleButton)
    Q_PROPERTY(QVPopUpButton* displayInMenuBarPopUp READ displayInMenuBarPopUp WRITE setDisplayInMenuBarPopUp)
    Q_PROPERTY(QVView* displayInMenuBarView READ displayInMenuBarView WRITE setDisplayInMenuBarView)
    Q_PROPERTY(QVPopUpButton* displayInMenuBarIconPopUp READ displayInMenuBarIconPopUp WRITE
                   setDisplayInMenuBarIconPopUp)
    Q_PROPERTY(IconChooserImageView* displayInMenuBarIcon READ displayInMenuBarIcon WRITE setDisplayInMenuBarIcon)
    Q_PROPERTY(QVPopUpButton* displayInMenuBarTitlePopUp READ displayInMenuBarTitlePopUp WRITE
                   setDisplayInMenuBarTitlePopUp)
    Q_PROPERTY(QVPopUpButton* displayInMenuBarPeriodicUpdatePopUp READ displayInMenuBarPeriodicUpdatePopUp WRITE
                   setDisplayInMenuBarPeriodicUpdatePopUp)
    Q_PROPERTY(QVPopUpButton* displayInMenuBarNamedClipboardPopUp READ displayInMenuBarNamedClipboardPopUp WRITE
                   setDisplayInMenuBarNamedClipboardPopUp)
    Q_PROPERTY(QVPopUpButton* displayInMenuBarVariablePopUp READ displayInMenuBarVariablePopUp WRITE
                   setDisplayInMenuBarVariablePopUp)
    Q_PROPERTY(QVPopUpButton* displayInMenuBarInsertTokenPopUp READ displayInMenuBarInsertTokenPopUp WRITE
                   setDisplayInMenuBarInsertTokenPopUp)
    Q_PROPERTY(ActionOnChangeTextField* displayInMenuBarTitleVariableTextField READ
                   displayInMenuBarTitleVariableTextField WRITE setDisplayInMenuBarTitleVariableTextField)
    Q_PROPERTY(ActionOnChangeTextField* displayInMenuBarTitleTextField READ displayInMenuBarTitleTextField WRITE
                   setDisplayInMenuBarTitleTextField)
    Q_PROPERTY(QVPopUpButton* displayInMenuBarIncludeAllMacros READ displayInMenuBarIncludeAllMacros WRITE
                   setDisplayInMenuBarIncludeAllMacros)
    Q_PROPERTY(QVButton* displayInMenuBarIncludeIcons READ displayInMenuBarIncludeIcons WRITE
                   setDisplayInMenuBarIncludeIcons)
public:
    // Without a container the editor loads nothing (the layout check builds it this way).
    explicit MacroGroupEditDetailController(QVScrollView* container = nullptr);
    ~MacroGroupEditDetailController() override;

    // The editor installed as the container's document view; null (logged) when its layout
    // cannot be built.
    static std::unique_ptr<MacroGroupEditDetailController> initWithScrollViewContainer(QVScrollView* container);
    // Registers the editor's classes with the layout loader (once).
    static void InstallClasses();

    // Shows the group, refilling every control; none is an assertion failure.
    virtual void setMacroGroup(const MMacroGroup* group);
    // The shown group; none when none is bound or it no longer exists.
    MMacroGroup* macroGroup() const;
    virtual void clearMacroGroup();
    // Puts the focus into the name field with its text selected, the editor scrolled to its top.
    virtual void editName();
    virtual void updateForThemeChange();
    void setEnabled(bool enabled);
    QVScrollView* container() const { return mContainer; }
    bool loaded() const { return mLoaded; }

    // Commits the shown group's change under the undo title.
    void save(const QString& undoTitle);

    Q_INVOKABLE void doTitleChangedAction(QObject* sender = nullptr);
    Q_INVOKABLE void doIconChangedAction(QObject* sender = nullptr);
    Q_INVOKABLE void doEnableAction(QObject* sender = nullptr);
    Q_INVOKABLE void doDisabledOnThisMacAction(QObject* sender = nullptr);
    Q_INVOKABLE void doDisableOnAllMacsAction(QObject* sender = nullptr);
    Q_INVOKABLE void doAvailableAction(QObject* sender = nullptr);
    Q_INVOKABLE void doAvailableWindowAction(QObject* sender = nullptr);
    Q_INVOKABLE void doAvailableWindowTitleChangedAction(QObject* sender = nullptr);
    Q_INVOKABLE void doActivateAction(QObject* sender = nullptr);
    Q_INVOKABLE void doActivateHotKeyEnableAction(QObject* sender = nullptr);
    Q_INVOKABLE void doActivateCheckbox(QObject* sender = nullptr);
    Q_INVOKABLE void doPaletteUnderMouseCheckbox(QObject* sender = nullptr);
    Q_INVOKABLE void doMacroGroupHelp(QObject* sender = nullptr);
    void updateDisplayToggleEnable();

    // The menu-bar section.
    void setupDisplayInMenuBar();
    void updateDisplayInMenuBar();
    Q_INVOKABLE void doDisplayInMenuBarAction(QObject* sender = nullptr);
    Q_INVOKABLE void doDisplayInMenuBarIconTypeChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doDisplayInMenuBarTitleTypeChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doDisplayInMenuBarIconChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doDisplayInMenuBarPeriodicUpdateChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doDisplayInMenuBarIncludeAllMacrosChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doDisplayInMenuBarIncludeIconsChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doDisplayInMenuBarTitleTextChanged(QObject* sender = nullptr);
    Q_INVOKABLE void doDisplayInMenuBarTitleVariableChanged(QObject* sender = nullptr);
    XIcon displayInMenuBarIconGetXIcon() const;
    void displayInMenuBarIconChooseXIcon(const XIcon& icon);

    // AddRemoveApplicationProtocol: the targeted applications, none while targeting All.
    std::optional<bool> addRemoveApplicationNeedAdd(AddRemoveApplicationController* list = nullptr) override;
    const XApplicationList& addRemoveApplicationApplicationList(AddRemoveApplicationController* list = nullptr) override;
    void setAddRemoveApplicationApplicationList(AddRemoveApplicationController* list,
                                                const XApplicationList& applications) override;
    AddRemoveApplicationController* availableApplicationsController() const
    {
        return i_availableApplicationsController.get();
    }

    // IconChooserImageViewProtocol
    void iconChooserImageViewChooseXIcon(IconChooserImageView* well, const XIcon& icon) override;
    bool respondsToDoubleClick() const override { return true; }
    void iconChooserImageViewDidDoubleClick(IconChooserImageView* well) override;
    // ThemeEditorActivationProtocol
    void themeEditorActivationViewSaveTheme(ThemeEditorActivationView* view, const ThemedPaletteInfo& info) override;
    // NamedClipboardPopupMenuProtocol: named clipboards only.
    bool namedClipboardPopupMenuDisplay(NamedClipboardPopupMenuController*, int32_t) override { return false; }
    void namedClipboardPopupMenuSelectNamedClipboard(NamedClipboardPopupMenuController* popup,
                                                     const QString& uid) override;
    // VariablePopupMenuProtocol
    void variablePopupMenuDidSetVariable(VariablePopupMenuController*) override
    {
        doDisplayInMenuBarTitleVariableChanged();
    }
    // InsertTokenPopupMenuProtocol
    void insertTokenPopupMenuDidInsertTokenInto(InsertTokenPopupMenuController*, QWidget*) override
    {
        doDisplayInMenuBarTitleTextChanged();
    }

    NamedClipboardPopupMenuController* displayInMenuBarNamedClipboardPopupMenuController() const
    {
        return i_displayInMenuBarNamedClipboardPopupMenuController;
    }

    // The outlets.
    QVView* view() const { return i_view; }
    void setView(QVView* view) { i_view = view; }
    IconChooserImageView* titleImage() const { return i_titleImage; }
    void setTitleImage(IconChooserImageView* well) { i_titleImage = well; }
    ActionOnChangeTextField* titleTextField() const { return i_titleTextField; }
    void setTitleTextField(ActionOnChangeTextField* field) { i_titleTextField = field; }
    QVButton* enableButton() const { return i_enableButton; }
    void setEnableButton(QVButton* button) { i_enableButton = button; }
    QVPopUpButton* availablePopUp() const { return i_availablePopUp; }
    void setAvailablePopUp(QVPopUpButton* popUp) { i_availablePopUp = popUp; }
    QVView* availableApplicationsInsertionSpot() const { return i_availableApplicationsInsertionSpot; }
    void setAvailableApplicationsInsertionSpot(QVView* view) { i_availableApplicationsInsertionSpot = view; }
    QVPopUpButton* availableWindowPopUp() const { return i_availableWindowPopUp; }
    void setAvailableWindowPopUp(QVPopUpButton* popUp) { i_availableWindowPopUp = popUp; }
    ActionOnChangeTextField* availableWindowTextField() const { return i_availableWindowTextField; }
    void setAvailableWindowTextField(ActionOnChangeTextField* field) { i_availableWindowTextField = field; }
    QVView* availableWindowContainer() const { return i_availableWindowContainer; }
    void setAvailableWindowContainer(QVView* view) { i_availableWindowContainer = view; }
    QVPopUpButton* activatePopUp() const { return i_activatePopUp; }
    void setActivatePopUp(QVPopUpButton* popUp) { i_activatePopUp = popUp; }
    QVView* activateView() const { return i_activateView; }
    void setActivateView(QVView* view) { i_activateView = view; }
    QVButton* activateHotKeyEnable() const { return i_activateHotKeyEnable; }
    void setActivateHotKeyEnable(QVButton* button) { i_activateHotKeyEnable = button; }
    HotKeyView* activateHotKeyView() const { return i_activateHotKeyView; }
    void setActivateHotKeyView(HotKeyView* view) { i_activateHotKeyView = view; }
    QVButton* activateStatusMenu() const { return i_activateStatusMenu; }
    void setActivateStatusMenu(QVButton* button) { i_activateStatusMenu = button; }
    QVButton* activateMacroPalette() const { return i_activateMacroPalette; }
    void setActivateMacroPalette(QVButton* button) { i_activateMacroPalette = button; }
    QVButton* activateDisplayToggle() const { return i_activateDisplayToggle; }
    void setActivateDisplayToggle(QVButton* button) { i_activateDisplayToggle = button; }
    QVButton* paletteUnderMouse() const { return i_paletteUnderMouse; }
    void setPaletteUnderMouse(QVButton* button) { i_paletteUnderMouse = button; }
    QVView* disabledOnThisMacContainer() const { return i_disabledOnThisMacContainer; }
    void setDisabledOnThisMacContainer(QVView* view) { i_disabledOnThisMacContainer = view; }
    QVButton* disabledOnThisMac() const { return i_disabledOnThisMac; }
    void setDisabledOnThisMac(QVButton* button) { i_disabledOnThisMac = button; }
    QVButton* disabledOnAllMacs() const { return i_disabledOnAllMacs; }
    void setDisabledOnAllMacs(QVButton* button) { i_disabledOnAllMacs = button; }
    QVView* defaultToDisabledLabel() const { return i_defaultToDisabledLabel; }
    void setDefaultToDisabledLabel(QVView* view) { i_defaultToDisabledLabel = view; }
    ThemeEditorActivationView* themeStyleButton() const { return i_themeStyleButton; }
    void setThemeStyleButton(ThemeEditorActivationView* view) { i_themeStyleButton = view; }
    QVPopUpButton* displayInMenuBarPopUp() const { return i_displayInMenuBarPopUp; }
    void setDisplayInMenuBarPopUp(QVPopUpButton* popUp) { i_displayInMenuBarPopUp = popUp; }
    QVView* displayInMenuBarView() const { return i_displayInMenuBarView; }
    void setDisplayInMenuBarView(QVView* view) { i_displayInMenuBarView = view; }
    QVPopUpButton* displayInMenuBarIconPopUp() const { return i_displayInMenuBarIconPopUp; }
    void setDisplayInMenuBarIconPopUp(QVPopUpButton* popUp) { i_displayInMenuBarIconPopUp = popUp; }
    IconChooserImageView* displayInMenuBarIcon() const { return i_displayInMenuBarIcon; }
    void setDisplayInMenuBarIcon(IconChooserImageView* well) { i_displayInMenuBarIcon = well; }
    QVPopUpButton* displayInMenuBarTitlePopUp() const { return i_displayInMenuBarTitlePopUp; }
    void setDisplayInMenuBarTitlePopUp(QVPopUpButton* popUp) { i_displayInMenuBarTitlePopUp = popUp; }
    QVPopUpButton* displayInMenuBarPeriodicUpdatePopUp() const { return i_displayInMenuBarPeriodicUpdatePopUp; }
    void setDisplayInMenuBarPeriodicUpdatePopUp(QVPopUpButton* popUp) { i_displayInMenuBarPeriodicUpdatePopUp = popUp; }
    QVPopUpButton* displayInMenuBarNamedClipboardPopUp() const { return mNamedClipboardPopUp; }
    void setDisplayInMenuBarNamedClipboardPopUp(QVPopUpButton* popUp) { mNamedClipboardPopUp = popUp; }
    QVPopUpButton* displayInMenuBarVariablePopUp() const { return mVariablePopUp; }
    void setDisplayInMenuBarVariablePopUp(QVPopUpButton* popUp) { mVariablePopUp = popUp; }
    QVPopUpButton* displayInMenuBarInsertTokenPopUp() const { return mInsertTokenPopUp; }
    void setDisplayInMenuBarInsertTokenPopUp(QVPopUpButton* popUp) { mInsertTokenPopUp = popUp; }
    ActionOnChangeTextField* displayInMenuBarTitleVariableTextField() const
    {
        return i_displayInMenuBarTitleVariableTextField;
    }
    void setDisplayInMenuBarTitleVariableTextField(ActionOnChangeTextField* field)
    {
        i_displayInMenuBarTitleVariableTextField = field;
    }
    ActionOnChangeTextField* displayInMenuBarTitleTextField() const { return i_displayInMenuBarTitleTextField; }
    void setDisplayInMenuBarTitleTextField(ActionOnChangeTextField* field) { i_displayInMenuBarTitleTextField = field; }
    QVPopUpButton* displayInMenuBarIncludeAllMacros() const { return i_displayInMenuBarIncludeAllMacros; }
    void setDisplayInMenuBarIncludeAllMacros(QVPopUpButton* popUp) { i_displayInMenuBarIncludeAllMacros = popUp; }
    QVButton* displayInMenuBarIncludeIcons() const { return i_displayInMenuBarIncludeIcons; }
    void setDisplayInMenuBarIncludeIcons(QVButton* button) { i_displayInMenuBarIncludeIcons = button; }

private:
    bool LoadLayout();
    // The shown group when it still exists and is the default group.
    bool IsDefault(const MMacroGroup* group) const;
    void ShowTitleImage(const MMacroGroup* group);
    void SetEnabledButton(const MMacroGroup* group, bool enabled);
    void ReloadHotKey(const MMacroGroup* group);
    void SlideHidden(QVView* view, bool hide, bool animate);
    void UpdateApplicationList();
    void Restack();
    int LayoutIconRow(const MMacroDisplayInMenuBar& display);
    int LayoutTitleRow(const MMacroDisplayInMenuBar& display, int top);

    QVScrollView* mContainer = nullptr;
    bool mLoaded = false;
    std::vector<std::pair<QPointer<QVView>, double>> mNameRow;
    MCachedMacroSerializedObject i_macroGroup;
    QPointer<QVView> i_view;
    QPointer<IconChooserImageView> i_titleImage;
    QPointer<ActionOnChangeTextField> i_titleTextField;
    QPointer<QVButton> i_enableButton;
    QPointer<QVPopUpButton> i_availablePopUp;
    QPointer<QVView> i_availableApplicationsInsertionSpot;
    std::unique_ptr<AddRemoveApplicationController> i_availableApplicationsController;
    QPointer<QVPopUpButton> i_availableWindowPopUp;
    QPointer<ActionOnChangeTextField> i_availableWindowTextField;
    QPointer<QVView> i_availableWindowContainer;
    QPointer<QVPopUpButton> i_activatePopUp;
    QPointer<QVView> i_activateView;
    QPointer<QVButton> i_activateHotKeyEnable;
    QPointer<HotKeyView> i_activateHotKeyView;
    QPointer<QVButton> i_activateStatusMenu;
    QPointer<QVButton> i_activateMacroPalette;
    QPointer<QVButton> i_activateDisplayToggle;
    QPointer<QVButton> i_paletteUnderMouse;
    QPointer<QVView> i_disabledOnThisMacContainer;
    QPointer<QVButton> i_disabledOnThisMac;
    QPointer<QVButton> i_disabledOnAllMacs;
    QPointer<QVView> i_defaultToDisabledLabel;
    QString i_themeEditorUID;
    QPointer<ThemeEditorActivationView> i_themeStyleButton;
    QPointer<QVPopUpButton> i_displayInMenuBarPopUp;
    QPointer<QVView> i_displayInMenuBarView;
    QPointer<QVPopUpButton> i_displayInMenuBarIconPopUp;
    QPointer<IconChooserImageView> i_displayInMenuBarIcon;
    QPointer<QVPopUpButton> i_displayInMenuBarTitlePopUp;
    QPointer<QVPopUpButton> i_displayInMenuBarPeriodicUpdatePopUp;
    NamedClipboardPopupMenuController* i_displayInMenuBarNamedClipboardPopupMenuController = nullptr;
    VariablePopupMenuController* i_displayInMenuBarVariablePopupMenuController = nullptr;
    InsertTokenPopupMenuController* i_displayInMenuBarInsertTokenPopupMenuController = nullptr;
    QPointer<ActionOnChangeTextField> i_displayInMenuBarTitleVariableTextField;
    QPointer<ActionOnChangeTextField> i_displayInMenuBarTitleTextField;
    QPointer<QVPopUpButton> i_displayInMenuBarIncludeAllMacros;
    QPointer<QVButton> i_displayInMenuBarIncludeIcons;
    // The pop-ups the three menu controllers drive.
    QPointer<QVPopUpButton> mNamedClipboardPopUp;
    QPointer<QVPopUpButton> mVariablePopUp;
    QPointer<QVPopUpButton> mInsertTokenPopUp;
};

// A macro group's own status item and menu, while the group is active and asks to be displayed
// in the menu bar. The item is a QSystemTrayIcon of its own, so on a desktop with a
// status-notifier host it is a StatusNotifierItem with its own menu on the bus. Its picture is
// the group's icon, a custom one, a named clipboard's image or the product icon, with the title
// (the group's name, a token text refreshed on a period, or a variable's value followed as it
// changes) drawn beside it and given as the tool tip. The menu lists the group's macros when it
// opens; choosing one runs it, with Alt held opens it in the editor.
//
// A reload of the macro file drops and rebuilds every group: between DeferKills and
// CompleteKills a controller whose group lets it go waits under the group's UID with its item
// still registered, and the reloaded group of that UID takes it back, so the panel keeps the
// item where it was. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include "MFramework/GroupStatusMenuItem.h"
#include "Macros/MacroGroupDisplays.h"
#include "Platform/Clock.h"
#include "Utility/Images/QVImage.h"

class MMacroGroup;

class GroupStatusMenuController final : public QObject, public std::enable_shared_from_this<GroupStatusMenuController>
{
    Q_OBJECT
public:
    ~GroupStatusMenuController() override;

    // The group's controller: one waiting from before a reload is taken back, else a new one.
    // The group holds the handle; the controller goes (or waits, during a reload) with it.
    static std::unique_ptr<MacroGroupDisplayController> newGroupStatusMenuControllerWithMacroGroup(MMacroGroup& group);
    static void DeferKills();
    static void CompleteKills();
    static bool groupStatusMenuControllerWaitingToReopenForMacroGroup(const MMacroGroup& group);
    // Titles and display texts longer than this are cut.
    static constexpr qsizetype kMostTitleLength = 200;

    void ResetupWitMacroGroup(MMacroGroup* group);
    void Resetup();
    void Kill();

    void updateIcon();
    void updateTitle();
    void updateMenuText();
    void startUpdatingMenuText();
    void stopUpdatingMenuText();
    void startUpdatingTitle(double seconds);
    void stopUpdatingTitle();
    void listenForVariableChanges(const QString& name);
    void startListeningForNamedClipboardChanges();
    void stopListeningForNamedClipboardChanges();

    // The menu is about to open: rebuilt from the group, auto-run macros fired.
    void menuNeedsUpdate();
    void menuWillOpen() { mMenuIsOpen = true; }
    void menuDidClose() { mMenuIsOpen = false; }
    void doTriggerItem(int index);
    void doEditItem(int index);
    void doEditMacroGroup();

    // What the item shows, for tests.
    QSystemTrayIcon* statusItem() const { return mStatusItem; }
    QMenu* statusMenu() const { return mStatusMenu; }
    bool itemIsIconOnly() const { return mItemIsIconOnly; }
    const QString& shownTitle() const { return mShownTitle; }
    const QImage& shownImage() const { return mShownImage; }
    const QString& autosaveName() const { return mAutosaveName; }
    const QString& listeningForVariable() const { return mListeningForVariableChange; }
    bool listeningForNamedClipboardChanges() const { return mListeningForNamedClipboardChanges; }
    bool updatingMenuText() const { return bool(mUpdateMenuTimer); }
    bool updatingTitle() const { return bool(mUpdateTitleTimer); }
    const std::vector<GroupStatusMenuItem>& macroList() const { return mMacroList; }
    QString groupUID() const { return mMacroGroupUID; }
    // The live controller of the group with the UID, or null.
    static GroupStatusMenuController* ofGroupUID(const QString& uid);
    // A title or display text as it may reach a menu item: cut, "&" shown as itself.
    static QString MenuText(const QString& text);

private:
    GroupStatusMenuController();
    MMacroGroup* Group() const;
    void SetupWitMacroGroup(MMacroGroup& group);
    void dropItem();
    void showItem();
    QString expanded(const QString& text) const;

    QPointer<QMenu> mStatusMenu;
    QPointer<QSystemTrayIcon> mStatusItem;
    QString mMacroGroupUID;
    // While the macro file loads, the group cannot be found by its UID yet.
    MMacroGroup* mGroupDuringSetup = nullptr;
    bool mItemIsIconOnly = false;
    bool mMenuIsOpen = false;
    std::vector<GroupStatusMenuItem> mMacroList;
    QString mListeningForVariableChange;
    bool mListeningForVariableObserver = false;
    bool mListeningForNamedClipboardChanges = false;
    std::unique_ptr<Platform::ClockTimer> mUpdateMenuTimer;
    std::unique_ptr<Platform::ClockTimer> mUpdateTitleTimer;
    double mTitlePeriod = 0;
    QString mAutosaveName;
    // The icon last drawn for the item, and the drawing.
    std::optional<QVImage> mIconSource;
    QImage mIconSourceSized;
    // Whether the item shows mShownImage and mShownTitle.
    bool mItemPainted = false;
    QImage mShownImage;
    QString mShownTitle;
};

// The application switcher: a heads-up panel listing applications as a list, a row or grid of
// icons, or a cover-flow strip. While it is open the user moves the selection, marks
// applications to quit, force quit, launch, hide or show, and commits by letting go of the
// trigger's modifier keys, pressing Return or clicking; the selected application then comes to
// the front and every mark is carried out. At most one is open.
//
// While it is open the keyboard comes from an active grab on the hot-key registrar's connection
// (which holds the trigger's passive grab, so nothing else can take the keyboard first), else
// from the panel's own focus. The grab, and the hot keys turned off while the switcher needs
// their keys, end with the panel on every path out. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>

#include <QHash>
#include <QPointer>
#include <QString>

#include "Platform/QVResult.h"
#include "Themed/SwitcherPanelController.h"
#include "Utility/Text/TypeAhead.h"
#include "Views/IconArrayController.h"
#include "Views/IconArrayBase.h"
#include "Views/QVCoverFlowView.h"

class AProgramSwitcher;
class QVMenu;
class QVMenuItem;
class HUDDrawing;
class HUDPanel;
class PSDisplayViewAdapter;
class PSSwitcherApplicationList;
class XApplicationIdentifier;
namespace Platform
{
class ClockTimer;
} // namespace Platform

// An application's display name without the extension of its file. Names here come from
// desktop entries and carry none, except where a file name stood in for a missing Name
// (".desktop"); other dots belong to the name ("Firefox 115.0").
QString PSNameWithoutExtension(const QString& name);

class PSHUDController : public SwitcherPanelController, public IconArrayController
{
    Q_OBJECT
    Q_PROPERTY(IconArrayBase* mIconGridView READ iconGridView WRITE setIconGridView)
    Q_PROPERTY(IconArrayBase* mHorizontalView READ horizontalView WRITE setHorizontalView)
    Q_PROPERTY(IconArrayBase* mVerticalView READ verticalView WRITE setVerticalView)
    Q_PROPERTY(QVCoverFlowView* mCoverFlowView READ coverFlowView WRITE setCoverFlowView)
public:
    // Where the keyboard comes from while the switcher is open.
    enum class KeySource
    {
        Grab,
        Focus,
    };

    static QString PanelName() { return QStringLiteral("application switcher"); }
    static QVResult<bool> TriggerFired(const AProgramSwitcher& action, const QString& actionUUID, uint32_t modifiers);
    static PSHUDController* Current() { return SwitcherPanelController::Current<PSHUDController>(); }
    static void CloseAllNow() { CloseAllNowOf(staticMetaObject); }

    PSHUDController();
    ~PSHUDController() override;

    void SetupWithAction(const AProgramSwitcher& action, const QString& actionUUID, uint32_t modifiers);
    void TriggerFired() override;

    // ---- Keys and modifiers
    bool performKeyEquivalent(const SwitcherKeyEvent& event) override;
    void flagsChanged(uint32_t carbonModifiers) override;
    KeySource keySource() const { return HoldsKeyboardGrab() ? KeySource::Grab : KeySource::Focus; }

    // ---- Commands
    bool CanShowHide() const;
    bool CanQuit() const;
    bool CanLaunch() const;
    void MarkSelectionToShowHide();
    void MarkSelectionToQuit(bool force);
    void MarkSelectionToForceQuit(bool force);
    void MarkSelectionToLaunch(bool force);
    void MarkSelectionToNotLaunch();
    void ClearLastForceQuitIndex();
    void DisplaySelection();
    void GetInfoInFinder();
    void RevealInFinder();
    void SelectFinder();
    void SelectCurrent();
    void ToggleShowLaunchableState();
    void ToggleShowRecetState();
    void ToggleShowExcludedState();
    void ToggleSwitchAllWindowsState();
    void ToggleReopenWindowsState();
    void CommitChangesAndClose() override;
    // Only local files reach the application.
    void CommitChangesAndCloseAndOpenFiles(const QList<QUrl>& files) override;
    void CommitChangesAndCloseAndDontSwitch();
    void RebuildSwitcherWindow();
    void handleFrontAppChanged();

    // ---- The context menu, over the selected application, at a global position
    void openContextualMenu(const QPoint& global) override;
    QVMenu* contextualMenu() const { return mContextualMenu.get(); }
    // The application's name at the head of the menu: switches to it.
    Q_INVOKABLE void popupSwitch(QObject*) { CommitChangesAndClose(); }
    Q_INVOKABLE void popupGetInfo(QObject*) { GetInfoInFinder(); }
    Q_INVOKABLE void popupReveal(QObject*) { RevealInFinder(); }
    Q_INVOKABLE void popupDisplay(QObject*) { DisplaySelection(); }
    Q_INVOKABLE void popupShowHide(QObject*) { MarkSelectionToShowHide(); }
    Q_INVOKABLE void popupLaunch(QObject*);
    Q_INVOKABLE void popupQuit(QObject*);
    Q_INVOKABLE void popupQuitRelaunch(QObject*);
    Q_INVOKABLE void popupForceQuit(QObject*);
    Q_INVOKABLE void popupForceQuitRelaunch(QObject*);
    Q_INVOKABLE void popupToggleShowLaunchable(QObject*) { ToggleShowLaunchableState(); }
    Q_INVOKABLE void popupToggleShowRecent(QObject*) { ToggleShowRecetState(); }
    Q_INVOKABLE void popupToggleShowExcluded(QObject*) { ToggleShowExcludedState(); }
    Q_INVOKABLE void popupToggleSwitchAllWindows(QObject*) { ToggleSwitchAllWindowsState(); }
    Q_INVOKABLE void popupToggleReopenWindows(QObject*) { ToggleReopenWindowsState(); }
    Q_INVOKABLE bool validateMenuItem(QVMenuItem* item);

    // ---- State, for the views and tests
    const PSSwitcherApplicationList* appList() const { return mAppList.get(); }
    PSDisplayViewAdapter* content() const { return mContent.get(); }
    int lastForceQuitIndex() const { return mLastForceQuitIndex; }
    QString typeAheadText() const { return mTypeAhead.string(); }
    bool showLaunchable() const { return mShowLaunchableState; }
    bool showRecent() const { return mShowRecentState; }
    bool showExcluded() const { return mShowExcludedState; }
    const std::set<int64_t>& reenableKeys() const { return mReenableKeys; }
    // The tripped modifiers of this opening.
    uint32_t trippedModifiers() const { return mTrippedModifiers; }

    // ---- IconArrayController
    int Count() override;
    int selectionIndex() override;
    void setSelectionIndex(int index) override;
    QString nameAtIndex(int index) override;
    QImage iconAtIndex(int index) override;
    bool disabledAtIndex(int index) override;
    bool stopAtIndex(int index) override;
    bool killAtIndex(int index) override;
    bool startAtIndex(int index) override;
    bool questionAtIndex(int index) override;
    QString emptyMessage() override { return mEmptyMessage; }
    bool RespondsToCommitChangesAndCloseAndOpenFiles() const override { return true; }
    QString windowTitleForAccessibility() const override { return QStringLiteral("Quavrel Application Switcher"); }

    IconArrayBase* iconGridView() const { return mIconGridView; }
    void setIconGridView(IconArrayBase* view) { mIconGridView = view; }
    IconArrayBase* horizontalView() const { return mHorizontalView; }
    void setHorizontalView(IconArrayBase* view) { mHorizontalView = view; }
    IconArrayBase* verticalView() const { return mVerticalView; }
    void setVerticalView(IconArrayBase* view) { mVerticalView = view; }
    QVCoverFlowView* coverFlowView() const { return mCoverFlowView; }
    void setCoverFlowView(QVCoverFlowView* view) { mCoverFlowView = view; }

    // The icon of an application, kept by its desktop entry across openings.
    static QImage IconFor(const XApplicationIdentifier& application, int side);
    static void ForgetIconsForTesting();

protected:
    bool HasOutlets() const override { return true; }
    void WindowWillClose() override;
    void StartKeyboard() override;
    void EndKeyboard() override;

private:
    void PlaceWindow();
    void RebuildApplicationList();
    void CommitChangesAndCloseAndSwitch(bool doSwitch, const QList<QUrl>* files);
    void TempDisableDesiredHotKeys();
    void TempEnableDesiredHotKeys();
    void TryGrab();
    bool ValidSelection() const;
    void Redraw();
    void StoreBool(int preference, bool value);

    QPointer<IconArrayBase> mIconGridView;
    QPointer<IconArrayBase> mHorizontalView;
    QPointer<IconArrayBase> mVerticalView;
    QPointer<QVCoverFlowView> mCoverFlowView;

    std::unique_ptr<AProgramSwitcher> mProgramSwitcherActionCopy;
    uint32_t mTrippedModifiers = 0;
    // The modifiers of the event being handled, for the commit's Option test.
    uint32_t mCurrentModifiers = 0;
    std::unique_ptr<PSSwitcherApplicationList> mAppList;
    int mLastForceQuitIndex = -1;
    bool mShowLaunchableState = true;
    bool mShowRecentState = false;
    bool mShowExcludedState = false;
    bool mSwitchAllWindowsState = true;
    bool mReopenWindowsState = false;
    std::unique_ptr<PSDisplayViewAdapter> mContent;
    QString mEmptyMessage;
    TypeAhead mTypeAhead;
    std::set<int64_t> mReenableKeys;

    std::unique_ptr<Platform::ClockTimer> mGrabRetry;
    double mGrabRetryUntil = 0;
    std::shared_ptr<class PSFrontAppWatcher> mWatcher;
    std::unique_ptr<QVMenu> mContextualMenu;
    QHash<QString, QVMenuItem*> mMenuItems;
};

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

#include "HIFramework/QVWindowController.h"
#include "Platform/QVResult.h"
#include "Themed/HUDContent.h"
#include "Themed/HUDPanelController.h"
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
class KeyboardGrab;
class ClockTimer;
struct GrabbedKey;
} // namespace Platform

// An application's display name without the extension of its file. Names here come from
// desktop entries and carry none, except where a file name stood in for a missing Name
// (".desktop"); other dots belong to the name ("Firefox 115.0").
QString PSNameWithoutExtension(const QString& name);

// A key as the switcher reads it: both character texts, the Carbon modifiers, and whether it
// is the auto-repeat of a key already down.
struct SwitcherKeyEvent
{
    bool keyDown = true;
    QString characters;
    QString charactersIgnoringModifiers;
    uint32_t modifiers = 0;
    bool repeat = false;
};

// A key from the panel's focus as the switchers read it.
SwitcherKeyEvent SwitcherKeyEventFromQt(const QKeyEvent& event);
// The Carbon modifiers held after a modifier key went down or up; nullopt for any other key.
std::optional<uint32_t> SwitcherModifiersAfter(const QKeyEvent& event, bool pressed);

class PSHUDController : public QVWindowController,
                        public HUDPanelController,
                        public HUDDrawingController,
                        public IconArrayController
{
    Q_OBJECT
    Q_PROPERTY(HUDContent* mBackground READ background WRITE setBackground)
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

    // The action ran: the open switcher of the same action steps on (false); otherwise the
    // open one fades and a new one opens (true). Fails where no window can be shown.
    static QVResult<bool> TriggerFired(const AProgramSwitcher& action, const QString& actionUUID, uint32_t modifiers);
    // The open switcher, if any.
    static PSHUDController* Current();
    // Ends every open switcher at once (engine quit).
    static void CloseAllNow();

    PSHUDController();
    ~PSHUDController() override;

    void SetupWithAction(const AProgramSwitcher& action, const QString& actionUUID, uint32_t modifiers);
    void TriggerFired();
    const QString& actionUID() const { return mActionUID; }

    // ---- Keys and modifiers
    // Always true: the switcher consumes every key while open.
    bool performKeyEquivalent(const SwitcherKeyEvent& event);
    void flagsChanged(uint32_t carbonModifiers);
    KeySource keySource() const { return mKeySource; }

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
    void CloseWindow();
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
    HUDPanel* hudPanel() const;
    int lastForceQuitIndex() const { return mLastForceQuitIndex; }
    QString typeAheadText() const { return mTypeAhead.string(); }
    bool showLaunchable() const { return mShowLaunchableState; }
    bool showRecent() const { return mShowRecentState; }
    bool showExcluded() const { return mShowExcludedState; }
    const std::set<int64_t>& reenableKeys() const { return mReenableKeys; }
    bool HoldsKeyboardGrab() const { return mGrab != nullptr; }
    // The tripped modifiers of this opening.
    uint32_t trippedModifiers() const { return mTrippedModifiers; }

    // ---- HUDPanelController, HUDDrawingController
    std::optional<bool> ForceKey() const override { return true; }
    std::optional<bool> TransparentWindow() const override { return true; }
    std::optional<bool> GotKeyDown(const QKeyEvent& event) override;
    std::shared_ptr<HUDDrawing> drawing() override { return mDrawing; }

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

    HUDContent* background() const { return mBackground; }
    void setBackground(HUDContent* view) { mBackground = view; }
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetupWindowLocation();
    void PlaceWindow();
    void RebuildApplicationList();
    void CommitChangesAndCloseAndSwitch(bool doSwitch, const QList<QUrl>* files);
    void TempDisableDesiredHotKeys();
    void TempEnableDesiredHotKeys();
    void StartKeyboard();
    void TryGrab();
    void EndKeyboard();
    void HandleGrabbedKey(const Platform::GrabbedKey& key);
    bool IsClosing() const;
    bool ValidSelection() const;
    void Redraw();
    void windowWillClose();
    void StoreBool(int preference, bool value);

    QPointer<HUDContent> mBackground;
    QPointer<IconArrayBase> mIconGridView;
    QPointer<IconArrayBase> mHorizontalView;
    QPointer<IconArrayBase> mVerticalView;
    QPointer<QVCoverFlowView> mCoverFlowView;

    QString mActionUID;
    QRectF mDisplayAvailableRect;
    QPointF mDisplayCenter;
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
    std::shared_ptr<HUDDrawing> mDrawing;
    QString mEmptyMessage;
    TypeAhead mTypeAhead;
    std::set<int64_t> mReenableKeys;

    KeySource mKeySource = KeySource::Focus;
    std::unique_ptr<Platform::KeyboardGrab> mGrab;
    std::unique_ptr<Platform::ClockTimer> mGrabRetry;
    double mGrabRetryUntil = 0;
    std::shared_ptr<class PSFrontAppWatcher> mWatcher;
    uint32_t mFocusModifiers = 0;
    std::unique_ptr<QVMenu> mContextualMenu;
    QHash<QString, QVMenuItem*> mMenuItems;
    bool mClosed = false;
};

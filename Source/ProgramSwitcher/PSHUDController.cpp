#include "ProgramSwitcher/PSHUDController.h"

#include <cmath>
#include <map>

#include <QApplication>
#include <QKeyEvent>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/InterfaceControl/AProgramSwitcher.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVSwitcherWindowKeys.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/PSSwitcherApplicationList.h"
#include "MFramework/QVExcludedApplications.h"
#include "MFramework/XHideOthersWhenAppActivates.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/HotKeyRegistrar.h"
#include "ProgramSwitcher/PSDisplayViewAdapter.h"
#include "Themed/HUDContent.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanel.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Views/IconArrayBase.h"
#include "Views/QVCoverFlowView.h"
#include "XCAF/HandleAppChangedProtocol.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicatioNotification.h"

// Tells the switcher of front-application changes while it lives; the broadcast holds it.
class PSFrontAppWatcher final : public HandleAppChangedProtocol
{
public:
    explicit PSFrontAppWatcher(PSHUDController* controller) : mController(controller) {}
    void handleFrontAppChangedTo(const QVRRunningApplication&, const QVRRunningApplication&) override
    {
        if (mController)
            mController->handleFrontAppChanged();
    }

private:
    QPointer<PSHUDController> mController;
};

namespace
{

constexpr uint32_t kTrippable = kCarbonCommand | kCarbonOption | kCarbonControl; // 0x1900
constexpr uint32_t kModifierBits = kCarbonCommand | kCarbonShift | kCarbonOption | kCarbonControl;
constexpr double kFadeOutPeriod = 0.2;
constexpr double kGrabRetryInterval = 0.02;
constexpr double kGrabRetryPeriod = 0.2;
constexpr int kSwitcherLevel = 25;

// Key codes kept free besides those of the single-key commands: the keypad digits, keypad
// Enter, Return, Escape, the digits 1 to 9, equals and the arrows.
constexpr uint32_t kFixedKeyCodes[] = {82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 76, 36, 53, 18, 19, 20,
                                       21, 23, 22, 26, 28, 25, 24, 123, 124, 125, 126};
constexpr uint32_t kDisabledMasks[] = {0, 256, 2048, 2304};

std::map<QString, QImage>& IconCache()
{
    static std::map<QString, QImage> cache;
    return cache;
}

} // namespace

QString PSNameWithoutExtension(const QString& name)
{
    for (const QLatin1String extension : {QLatin1String(".desktop"), QLatin1String(".app")})
        if (name.endsWith(extension, Qt::CaseInsensitive) && name.size() > extension.size())
            return name.left(name.size() - extension.size());
    return name;
}

// ---- Opening

QVResult<bool> PSHUDController::TriggerFired(const AProgramSwitcher& action, const QString& actionUUID,
                                             uint32_t modifiers)
{
    return SwitcherPanelController::TriggerFired<PSHUDController>(action, actionUUID, modifiers,
                                                                  QStringLiteral("ProgramSwitcher"));
}

PSHUDController::PSHUDController() : SwitcherPanelController(PanelName()) {}

PSHUDController::~PSHUDController()
{
    // Whatever path led here, nothing the switcher took outlives it.
    PSHUDController::EndKeyboard();
    TempEnableDesiredHotKeys();
    if (mWatcher)
        XRunningApplicatioNotification::RemoveFrontAppChangedWatcher(mWatcher.get());
}

void PSHUDController::SetupWithAction(const AProgramSwitcher& action, const QString& actionUUID, uint32_t modifiers)
{
    mActionUID = actionUUID;
    mProgramSwitcherActionCopy.reset(static_cast<AProgramSwitcher*>(action.Clone().release()));
    mTrippedModifiers = modifiers & kTrippable;
    mCurrentModifiers = modifiers;

    mShowLaunchableState = QVPreferences::Get(QVPreferences::kProgramSwitcherShowLaunchableID);
    mShowRecentState = QVPreferences::Get(QVPreferences::kProgramSwitcherShowRecentID);
    mShowExcludedState = QVPreferences::Get(QVPreferences::kProgramSwitcherShowExcludedID);
    mSwitchAllWindowsState = QVPreferences::Get(QVPreferences::kProgramSwitcherSwitchAllWindowsID);
    mReopenWindowsState = QVPreferences::Get(QVPreferences::kProgramSwitcherReopenWindowsID);

    mDrawing = std::make_shared<HUDDrawing>(QVColor(action.GetColour()));
    mTypeAhead = TypeAhead();
    mEmptyMessage = qvr::localized(QStringLiteral("psProgramSwitchNoProgramsString"));

    PreparePanel();
    HUDPanel* panel = hudPanel();

    IconArrayBase* arrays[] = {mVerticalView, mHorizontalView, mIconGridView};
    QVView* chosen = nullptr;
    const int type = action.GetWindowType();
    if (type >= 0 && type < 3 && arrays[type])
    {
        mContent = std::make_unique<PSDisplayViewAdapter>(arrays[type]);
        chosen = arrays[type];
    }
    else if (type == kProgramSwitcherCoverFlow && mCoverFlowView)
    {
        mContent = std::make_unique<PSDisplayViewAdapter>(mCoverFlowView.data());
        chosen = mCoverFlowView;
    }
    for (IconArrayBase* array : arrays)
        if (array)
        {
            array->setHidden(array != chosen);
            array->setController(this, this, this);
        }
    if (mCoverFlowView)
        mCoverFlowView->setHidden(mCoverFlowView != chosen);
    if (chosen)
        panel->makeFirstResponder(chosen);

    panel->setCloseOnResignKey(true);
    panel->setLevel(kSwitcherLevel);
    panel->setFadeOutPeriod(kFadeOutPeriod);

    if (mContent && mContent->isCoverFlow())
    {
        mCoverFlowView->setImageKeyPath(QStringLiteral("image"));
        mCoverFlowView->setShowsScrollBar(true);
        mCoverFlowView->setShowsLabels(true);
        mCoverFlowView->setItemSize(QSizeF(256, 256));
        QPointer<PSHUDController> self(this);
        mCoverFlowView->setAction([self] {
            if (self)
                self->CommitChangesAndClose();
        });
        mCoverFlowView->setMenuHandler([self](const QPoint& global) {
            if (self)
                self->openContextualMenu(global);
        });
    }
    SetupWindowLocation(mProgramSwitcherActionCopy && mProgramSwitcherActionCopy->GetSwitcherUnderMouse());
    if (mContent && mContent->isIconArray())
    {
        mContent->iconarray()->setIconSize(action.GetIconSize());
        mContent->iconarray()->setEnableMouseRollover(action.GetMouseRollover());
    }
    RebuildSwitcherWindow();

    mWatcher = std::make_shared<PSFrontAppWatcher>(this);
    XRunningApplicatioNotification::AddFrontAppChangedWatcher(mWatcher);
    TempDisableDesiredHotKeys();
    ShowPanel();
}

void PSHUDController::TriggerFired()
{
    if (IsClosing() || !mContent)
        return;
    mContent->AdvanceSelection();
    mTypeAhead.clear();
}

bool PSHUDController::ValidSelection() const
{
    if (!mAppList || !mContent)
        return false;
    const int selection = mContent->selectionIndex();
    return selection >= 0 && size_t(selection) < mAppList->Count();
}

void PSHUDController::Redraw()
{
    if (mContent)
        mContent->SetNeedsDisplay();
}

// ---- Where the window goes

void PSHUDController::PlaceWindow()
{
    HUDPanel* panel = hudPanel();
    if (!panel || !mContent || !mContent->view() || !panel->contentView())
        return;
    const QSizeF margin = panel->contentView()->bounds().size() - mContent->view()->bounds().size();
    const QSizeF desired = mContent->GetDesiredSizeForAvailableSize(mDisplayAvailableRect.size() - margin);
    const QSizeF size = desired + margin;
    const QRectF& available = mDisplayAvailableRect;
    const double x =
        std::max(available.x(), std::min(available.right() - size.width(), mDisplayCenter.x() - size.width() / 2));
    const double top = available.y() + available.height();
    const double y =
        std::min(top - size.height(), std::max(available.y(), mDisplayCenter.y() - size.height() / 2));
    panel->setFrame(QRectF(QPointF(x, y), size));
    panel->update();
}

// ---- The list

void PSHUDController::RebuildSwitcherWindow()
{
    if (IsClosing() && window() && window()->isVisible())
        return;
    RebuildApplicationList();
    PlaceWindow();
    Redraw();
}

void PSHUDController::handleFrontAppChanged()
{
    RebuildSwitcherWindow();
}

void PSHUDController::RebuildApplicationList()
{
    mLastForceQuitIndex = -1;
    std::optional<XApplicationIdentifier> remembered;
    if (mAppList)
    {
        if (ValidSelection())
            remembered = mAppList->At(size_t(mContent->selectionIndex())).identifier;
        mAppList.reset();
    }
    const XApplicationList& included = mProgramSwitcherActionCopy->GetIncludedApplications();
    XApplicationList additional;
    if (mShowRecentState && mShowLaunchableState)
        CopyAllApplications::CopyApplications(CopyAllApplications::kRecent, additional, included, XApplicationList());
    else if (mShowRecentState)
        CopyAllApplications::CopyApplications(CopyAllApplications::kRecent, additional, XApplicationList(),
                                              XApplicationList());
    else if (mShowLaunchableState)
        additional = included;
    const XApplicationList excluded =
        mShowExcludedState ? XApplicationList() : QVExcludedApplications::GetAlwaysVisible();
    mAppList = std::make_unique<PSSwitcherApplicationList>(mProgramSwitcherActionCopy->GetSortOrder(), &additional,
                                                           mShowExcludedState ? nullptr : &excluded);
    if (mAppList->Count() == 0)
        mAppList = std::make_unique<PSSwitcherApplicationList>(XApplicationIdentifier::FinderDefaultApplication());
    int selection = 0;
    bool found = false;
    if (remembered)
        for (size_t i = 0; i < mAppList->Count(); ++i)
            if (mAppList->At(i).identifier.SameSpecificApplication(*remembered))
            {
                selection = int(i);
                found = true;
                break;
            }
    if (!found && mAppList->PreviousIndex())
        selection = int(*mAppList->PreviousIndex());
    if (mContent)
        mContent->Rebuilt(*mAppList, selection);
}

// ---- Keys

bool PSHUDController::performKeyEquivalent(const SwitcherKeyEvent& event)
{
    if (IsClosing() || !event.keyDown || !mContent)
        return true;
    mCurrentModifiers = event.modifiers;
    const bool haveK = event.charactersIgnoringModifiers.size() == 1;
    const char16_t k = haveK ? event.charactersIgnoringModifiers[0].unicode() : 0;
    const char16_t u = event.characters.size() == 1 ? event.characters[0].unicode() : 0;
    bool keepTypeAhead = false;
    bool forceQuitKey = false;
    [&] {
        if (!haveK)
            return;
        const bool option = (event.modifiers & kCarbonOption) && !(mTrippedModifiers & kCarbonOption);
        switch (k)
        {
        case 3:
        case 13:
            CommitChangesAndClose();
            return;
        case 9:
            if (event.modifiers & kCarbonShift)
                mContent->RetreatSelection();
            else
                mContent->AdvanceSelection();
            return;
        case 25:
            mContent->RetreatSelection();
            return;
        case 27:
        case 46:
            hudPanel()->CloseWindowNow();
            return;
        case u'w':
            if (event.modifiers & kCarbonCommand)
            {
                hudPanel()->CloseWindowNow();
                return;
            }
            break;
        case 0xF700:
            option ? mContent->MoveSelectionUpAllTheWay() : mContent->MoveSelectionUp();
            return;
        case 0xF701:
            option ? mContent->MoveSelectionDownAllTheWay() : mContent->MoveSelectionDown();
            return;
        case 0xF702:
            option ? mContent->MoveSelectionLeftAllTheWay() : mContent->MoveSelectionLeft();
            return;
        case 0xF703:
            option ? mContent->MoveSelectionRightAllTheWay() : mContent->MoveSelectionRight();
            return;
        default:
            break;
        }
        // In cover flow letters are typed ahead, never commands.
        const auto counts = [&](char16_t c) { return c && !(QChar(c).isLetter() && mContent->shouldTypeAhead()); };
        const auto is = [&](SwitcherKeyTypes type)
        {
            return (counts(k) && QVSwitcherWindowKeys::IsChar(type, k)) ||
                   (counts(u) && QVSwitcherWindowKeys::IsChar(type, u));
        };
        const bool icons = mContent->isIconArray();
        if (is(kSwitcherNext))
            return mContent->AdvanceSelection();
        if (is(kSwitcherPrevious))
            return mContent->RetreatSelection();
        // Holding a marking key marks once.
        if (event.repeat)
            return;
        if (icons && is(kSwitcherAppQuit))
            return MarkSelectionToQuit(false);
        if (icons && is(kSwitcherAppLaunch))
            return MarkSelectionToLaunch(false);
        if (is(kSwitcherAppDisplay))
            return DisplaySelection();
        if (is(kSwitcherAppShowHide))
            return MarkSelectionToShowHide();
        if (is(kSwitcherToggleLaunchable))
            return ToggleShowLaunchableState();
        if (is(kSwitcherToggleRecent))
            return ToggleShowRecetState();
        if (is(kSwitcherToggleExcluded))
            return ToggleShowExcludedState();
        if (is(kSwitcherSelectFinder))
            return SelectFinder();
        if (is(kSwitcherSelectCurrent))
            return SelectCurrent();
        if (icons && is(kSwitcherForceQuit))
        {
            forceQuitKey = true;
            return MarkSelectionToForceQuit(false);
        }
        if (is(kSwitcherGetInfo))
            return GetInfoInFinder();
        if (is(kSwitcherReveal))
            return RevealInFinder();
        if (mContent->shouldTypeAhead() && mTypeAhead.addCharacterIgnoringModifiers(k))
        {
            QVCoverFlowView* view = mContent->coverflow();
            const std::optional<size_t> match =
                mTypeAhead.bestMatchIndex(view->count(), [view](size_t i) -> std::optional<QString>
                                          { return view->nameAt(i); });
            QVAssertText(match.has_value(), "index != NSNotFound");
            if (match)
                mContent->setSelectionIndex(int(*match));
            ClearLastForceQuitIndex();
            keepTypeAhead = true;
            return;
        }
        if (k >= u'1' && k <= u'9' && size_t(k - u'1') < (mAppList ? mAppList->Count() : 0))
            mContent->setSelectionIndex(int(k - u'1'));
    }();
    if (!keepTypeAhead)
        mTypeAhead.clear();
    if (!forceQuitKey)
        ClearLastForceQuitIndex();
    return true;
}

void PSHUDController::flagsChanged(uint32_t carbonModifiers)
{
    if (IsClosing())
        return;
    mCurrentModifiers = carbonModifiers;
    const uint32_t held = carbonModifiers & kModifierBits;
    if (held == mTrippedModifiers || held == (mTrippedModifiers | kCarbonOption))
        return;
    if (held == (mTrippedModifiers | kCarbonShift))
    {
        if (mContent)
            mContent->RetreatSelection();
        mTypeAhead.clear();
        return;
    }
    CommitChangesAndClose();
}

// ---- Marks

bool PSHUDController::CanShowHide() const
{
    return ValidSelection() && mAppList->At(size_t(mContent->selectionIndex())).running.has_value();
}

bool PSHUDController::CanQuit() const
{
    return CanShowHide();
}

bool PSHUDController::CanLaunch() const
{
    if (!ValidSelection())
        return true;
    const PSSwitcherApplicationList::Entry& entry = mAppList->At(size_t(mContent->selectionIndex()));
    return !entry.running || entry.quit || entry.forceQuit;
}

void PSHUDController::MarkSelectionToShowHide()
{
    if (!CanShowHide())
        return;
    const int selection = mContent->selectionIndex();
    mAppList->SetHiddenApp(selection, !mAppList->At(size_t(selection)).hidden);
    Redraw();
}

void PSHUDController::MarkSelectionToQuit(bool force)
{
    if (!CanQuit())
        return;
    const int selection = mContent->selectionIndex();
    mAppList->SetQuitApp(selection, force || !mAppList->At(size_t(selection)).quit);
    Redraw();
}

void PSHUDController::MarkSelectionToForceQuit(bool force)
{
    if (!CanQuit())
    {
        ClearLastForceQuitIndex();
        return;
    }
    const int selection = mContent->selectionIndex();
    const PSSwitcherApplicationList::Entry& entry = mAppList->At(size_t(selection));
    // The first press asks (the question badge), a second on the same item confirms.
    if (!force && !entry.forceQuit && selection != mLastForceQuitIndex)
    {
        mLastForceQuitIndex = selection;
        Redraw();
        return;
    }
    mAppList->SetForceQuitApp(selection, force || !entry.forceQuit);
    ClearLastForceQuitIndex();
    Redraw();
}

void PSHUDController::MarkSelectionToLaunch(bool force)
{
    if (!CanLaunch())
        return;
    const int selection = mContent ? mContent->selectionIndex() : -1;
    const bool marked = ValidSelection() && mAppList->At(size_t(selection)).launch;
    mAppList->SetLaunchApp(selection, force || !marked);
    Redraw();
}

void PSHUDController::MarkSelectionToNotLaunch()
{
    if (mAppList && mContent)
        mAppList->SetLaunchApp(mContent->selectionIndex(), false);
    Redraw();
}

void PSHUDController::ClearLastForceQuitIndex()
{
    if (mLastForceQuitIndex < 0)
        return;
    mLastForceQuitIndex = -1;
    Redraw();
}

void PSHUDController::DisplaySelection()
{
    if (!ValidSelection())
        return;
    const int selection = mContent->selectionIndex();
    for (size_t i = 0; i < mAppList->Count(); ++i)
        mAppList->SetHiddenApp(long(i), int(i) != selection);
    CommitChangesAndClose();
}

void PSHUDController::GetInfoInFinder()
{
    if (!ValidSelection())
        return;
    const XApplicationIdentifier application = mAppList->At(size_t(mContent->selectionIndex())).identifier;
    CommitChangesAndCloseAndDontSwitch();
    application.GetInfoInFinder();
}

void PSHUDController::RevealInFinder()
{
    if (!ValidSelection())
        return;
    const XApplicationIdentifier application = mAppList->At(size_t(mContent->selectionIndex())).identifier;
    CommitChangesAndCloseAndDontSwitch();
    application.RevealInFinder();
}

void PSHUDController::SelectFinder()
{
    if (mAppList && mContent && mAppList->FinderIndex())
        mContent->setSelectionIndex(int(*mAppList->FinderIndex()));
}

void PSHUDController::SelectCurrent()
{
    if (mAppList && mContent && mAppList->FrontIndex())
        mContent->setSelectionIndex(int(*mAppList->FrontIndex()));
}

void PSHUDController::ToggleShowLaunchableState()
{
    mShowLaunchableState = !mShowLaunchableState;
    QVPreferences::SetBoolean(QVPreferences::kProgramSwitcherShowLaunchableID, mShowLaunchableState);
    RebuildSwitcherWindow();
}

void PSHUDController::ToggleShowRecetState()
{
    mShowRecentState = !mShowRecentState;
    QVPreferences::SetBoolean(QVPreferences::kProgramSwitcherShowRecentID, mShowRecentState);
    RebuildSwitcherWindow();
}

void PSHUDController::ToggleShowExcludedState()
{
    mShowExcludedState = !mShowExcludedState;
    QVPreferences::SetBoolean(QVPreferences::kProgramSwitcherShowExcludedID, mShowExcludedState);
    RebuildSwitcherWindow();
}

void PSHUDController::ToggleSwitchAllWindowsState()
{
    mSwitchAllWindowsState = !mSwitchAllWindowsState;
    QVPreferences::SetBoolean(QVPreferences::kProgramSwitcherSwitchAllWindowsID, mSwitchAllWindowsState);
}

void PSHUDController::ToggleReopenWindowsState()
{
    mReopenWindowsState = !mReopenWindowsState;
    QVPreferences::SetBoolean(QVPreferences::kProgramSwitcherReopenWindowsID, mReopenWindowsState);
}

// ---- Commit and close

void PSHUDController::CommitChangesAndClose()
{
    CommitChangesAndCloseAndSwitch(true, nullptr);
}

void PSHUDController::CommitChangesAndCloseAndOpenFiles(const QList<QUrl>& files)
{
    QList<QUrl> local;
    for (const QUrl& file : files)
        if (file.isLocalFile())
            local.push_back(file);
    CommitChangesAndCloseAndSwitch(true, &local);
}

void PSHUDController::CommitChangesAndCloseAndDontSwitch()
{
    CommitChangesAndCloseAndSwitch(false, nullptr);
}

void PSHUDController::CommitChangesAndCloseAndSwitch(bool doSwitch, const QList<QUrl>* files)
{
    HUDPanel* panel = hudPanel();
    if (!panel || !mAppList || IsClosing())
        return;
    QVLog("Activate", "CommitChangesAndCloseAndSwitch and switch %d and open files %@", int(doSwitch),
          files ? QStringLiteral("%1 files").arg(files->size()) : QStringLiteral("(null)"));
    panel->StartClosingWindow();
    panel->SetCloseFade();
    // The keyboard goes back before anything is brought forward.
    EndKeyboard();
    bool switched = false;
    if (doSwitch && ValidSelection())
    {
        const PSSwitcherApplicationList::Entry& entry = mAppList->At(size_t(mContent->selectionIndex()));
        if (!entry.quit && !entry.forceQuit)
        {
            QVLog("Activate", "SwitchToApp");
            const bool hideOthers = mProgramSwitcherActionCopy->GetHideOthers();
            if (hideOthers)
                XHideOthersWhenAppActivates::HideOthersWhenAppActivates(entry.identifier);
            // The chosen program takes the front: closing must not hand it back to the one
            // that was in front before.
            EngineWindowHandling::JustRemove(panel);
            if (files)
            {
                // The application opens them as its desktop entry takes files, and so comes
                // forward itself.
                QStringList items;
                for (const QUrl& file : *files)
                    items << file.toLocalFile();
                const std::optional<QString> path = entry.identifier.GetPath();
                QVAssertText(path.has_value(), "app");
                if (path)
                    if (QVResult<void> opened = Platform::XDesktop::Current().LaunchApplication(*path, items); !opened)
                        QVLog("always", "The dropped files could not be opened: %@", opened.error());
                switched = true;
            }
            else
            {
                const bool option = (mCurrentModifiers & kCarbonOption) && !(mTrippedModifiers & kCarbonOption);
                entry.identifier.Switch(mSwitchAllWindowsState,
                                        option ? !mReopenWindowsState : mReopenWindowsState, hideOthers);
                switched = true;
            }
        }
    }
    QVAssertText(switched || !files || files->isEmpty(), "!files");
    panel->SetCloseFade();
    mAppList->SendMessagesToApps(Modifiers::CarbonToCocoa(mCurrentModifiers, ModifiersWithoutAlpha,
                                                          ModifiersWithoutExtras));
    panel->SetCloseFade();
    panel->CloseWindow();
}

void PSHUDController::WindowWillClose()
{
    for (IconArrayBase* array : {mIconGridView.data(), mHorizontalView.data(), mVerticalView.data()})
        if (array)
            array->setController(nullptr, nullptr, nullptr);
    TempEnableDesiredHotKeys();
    if (mWatcher)
    {
        XRunningApplicatioNotification::RemoveFrontAppChangedWatcher(mWatcher.get());
        mWatcher.reset();
    }
}

// ---- The context menu

void PSHUDController::openContextualMenu(const QPoint& global)
{
    if (!mContent || IsClosing())
        return;
    const bool coverFlow = mContent->isCoverFlow();
    if (!mContextualMenu)
    {
        mContextualMenu = QVMenuLoader::LoadMenuForTarget(
            coverFlow ? QStringLiteral("PSCFContextualMenu") : QStringLiteral("PSContextualMenu"), this, &mMenuItems);
        QVAssertText(mContextualMenu, "mContextualMenu");
        if (!mContextualMenu)
            return;
    }
    const auto item = [this](const char* id) { return mMenuItems.value(QString::fromLatin1(id)); };
    const bool valid = ValidSelection();
    const PSSwitcherApplicationList::Entry* entry =
        valid ? &mAppList->At(size_t(mContent->selectionIndex())) : nullptr;
    const bool running = entry && entry->running;
    if (QVMenuItem* name = item("appName"))
        name->setTitle(valid ? nameAtIndex(mContent->selectionIndex()) : QString());
    const auto title = [&](const char* id, const char* key)
    {
        if (QVMenuItem* found = item(id))
            found->setTitle(qvr::localized(QString::fromLatin1(key)));
    };
    if (coverFlow)
    {
        title("launch", running ? "ALSwitchMenu" : "ALLaunchMenu");
        title("launchAndHideOthers", running ? "ALSwitchAndHideOthersMenu" : "ALLaunchAndHideOthersMenu");
    }
    else
    {
        title("showHide", entry && entry->hidden ? "PSShowMenu" : "PSHideMenu");
        title("launch", running ? "PSSwitchMenu" : "PSLaunchMenu");
        title("launchAndHideOthers", running ? "PSSwitchAndHideOthersMenu" : "PSLaunchAndHideOthersMenu");
    }
    const std::pair<const char*, bool> states[] = {{"displayLaunchable", mShowLaunchableState},
                                                   {"displayRecent", mShowRecentState},
                                                   {"displayExcluded", mShowExcludedState},
                                                   {"switchAllWindows", mSwitchAllWindowsState},
                                                   {"reopenWindows", mReopenWindowsState}};
    for (const auto& [id, on] : states)
        if (QVMenuItem* found = item(id))
            found->setState(on ? QVMenuItem::OnState : QVMenuItem::OffState);
    mContextualMenu->popup(global);
    Redraw();
}

bool PSHUDController::validateMenuItem(QVMenuItem* item)
{
    if (!item)
        return false;
    const QByteArray action = item->action();
    if (action == "popupQuit:" || action == "popupQuitRelaunch:" || action == "popupForceQuit:" ||
        action == "popupForceQuitRelaunch:")
        return CanQuit();
    if (action == "popupShowHide:")
        return CanShowHide();
    return !action.isEmpty();
}

void PSHUDController::popupLaunch(QObject*)
{
    if (mContent && mContent->isCoverFlow())
        CommitChangesAndClose();
    else
        MarkSelectionToLaunch(true);
}

void PSHUDController::popupQuit(QObject*)
{
    MarkSelectionToQuit(true);
    MarkSelectionToNotLaunch();
}

void PSHUDController::popupQuitRelaunch(QObject*)
{
    MarkSelectionToQuit(true);
    MarkSelectionToLaunch(true);
}

void PSHUDController::popupForceQuit(QObject*)
{
    MarkSelectionToForceQuit(true);
    MarkSelectionToNotLaunch();
}

void PSHUDController::popupForceQuitRelaunch(QObject*)
{
    MarkSelectionToForceQuit(true);
    MarkSelectionToLaunch(true);
}

// ---- Hot keys kept free

void PSHUDController::TempDisableDesiredHotKeys()
{
    THotKeyTriggerManager* manager = THotKeyTriggerManager::GetManager();
    if (!manager)
        return;
    std::set<uint32_t> keyCodes(std::begin(kFixedKeyCodes), std::end(kFixedKeyCodes));
    for (const uint16_t c : QVSwitcherWindowKeys::AllKeys())
    {
        uint32_t modifiers = 0, keyCode = 0;
        if (SystemDefinedKeys::GetModifiersAndKeyCodeFromUniChar(char16_t(c), modifiers, keyCode) && keyCode < 256)
            keyCodes.insert(keyCode);
    }
    for (const uint32_t keyCode : keyCodes)
        for (const uint32_t mask : kDisabledMasks)
            mReenableKeys.insert(manager->TempDisableMatchingHotKeys(mask, keyCode));
}

void PSHUDController::TempEnableDesiredHotKeys()
{
    if (mReenableKeys.empty())
        return;
    if (THotKeyTriggerManager* manager = THotKeyTriggerManager::GetManager())
        for (const int64_t token : mReenableKeys)
            manager->ThreadSafeTempReenableMatchingHotKeysAfter(token, 0);
    mReenableKeys.clear();
}

// ---- The keyboard

void PSHUDController::StartKeyboard()
{
    if (!Platform::HotKeyRegistrar::Current().CanGrabKeyboard())
        return;
    mGrabRetryUntil = Platform::Clock::Get().EventTime() + kGrabRetryPeriod;
    TryGrab();
}

void PSHUDController::TryGrab()
{
    if (IsClosing())
        return;
    QVResult<void> taken = TakeKeyboard();
    if (taken)
    {
        mGrabRetry.reset();
        return;
    }
    if (Platform::Clock::Get().EventTime() >= mGrabRetryUntil)
    {
        static bool logged = false;
        if (!logged)
            QVLog("always", "The application switcher could not take the keyboard (%@); it reads keys from its window",
                  taken.error());
        logged = true;
        mGrabRetry.reset();
        return;
    }
    if (!mGrabRetry)
    {
        QPointer<PSHUDController> self(this);
        mGrabRetry = Platform::Clock::Get().CreateMainTimer([self] {
            if (self)
                self->TryGrab();
        });
        mGrabRetry->Arm(kGrabRetryInterval, kGrabRetryInterval);
    }
}

void PSHUDController::EndKeyboard()
{
    if (mGrabRetry)
    {
        mGrabRetry->Disarm();
        // The timer may be the caller: it goes once its callback has returned.
        Platform::Clock::Get().After(0, [timer = std::shared_ptr<Platform::ClockTimer>(std::move(mGrabRetry))] {});
    }
    ReleaseGrab();
}

// ---- IconArrayController

int PSHUDController::Count()
{
    return mAppList ? int(mAppList->Count()) : 0;
}

int PSHUDController::selectionIndex()
{
    return mContent ? mContent->selectionIndex() : -1;
}

void PSHUDController::setSelectionIndex(int index)
{
    if (mContent)
        mContent->setSelectionIndex(index);
}

QString PSHUDController::nameAtIndex(int index)
{
    if (!mAppList || index < 0 || size_t(index) >= mAppList->Count())
        return QString();
    return PSNameWithoutExtension(mAppList->GetAppName(index));
}

QImage PSHUDController::iconAtIndex(int index)
{
    if (!mAppList || index < 0 || size_t(index) >= mAppList->Count())
        return QImage();
    const int side = mContent && mContent->iconarray() ? mContent->iconarray()->iconSize() : 128;
    return IconFor(mAppList->At(size_t(index)).identifier, side);
}

bool PSHUDController::disabledAtIndex(int index)
{
    if (index < 0 || !mAppList || size_t(index) >= mAppList->Count())
        return true;
    const PSSwitcherApplicationList::Entry& entry = mAppList->At(size_t(index));
    return entry.hidden || !entry.running;
}

bool PSHUDController::stopAtIndex(int index)
{
    return index >= 0 && mAppList && size_t(index) < mAppList->Count() && mAppList->At(size_t(index)).quit;
}

bool PSHUDController::killAtIndex(int index)
{
    return index >= 0 && mAppList && size_t(index) < mAppList->Count() && mAppList->At(size_t(index)).forceQuit;
}

bool PSHUDController::startAtIndex(int index)
{
    return index >= 0 && mAppList && size_t(index) < mAppList->Count() && mAppList->At(size_t(index)).launch;
}

bool PSHUDController::questionAtIndex(int index)
{
    return index == mLastForceQuitIndex;
}

QImage PSHUDController::IconFor(const XApplicationIdentifier& application, int side)
{
    const QString key = application.GetPath().value_or(application.GetBundleIdentifier()) +
                        QStringLiteral("#%1").arg(side);
    std::map<QString, QImage>& cache = IconCache();
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    QImage image;
    if (const std::optional<QVImage> icon = application.GetXIcon().GetImageForDisplay())
        image = qvr::copyAsImageRef(*icon);
    if (!image.isNull())
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    cache[key] = image;
    return image;
}

void PSHUDController::ForgetIconsForTesting()
{
    IconCache().clear();
}

#include "ProgramSwitcher/PSHUDController.h"

#include <cmath>
#include <map>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>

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
#include "MFramework/ScreenInfo.h"
#include "MFramework/XHideOthersWhenAppActivates.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/HotKeyRegistrar.h"
#include "ProgramSwitcher/PSDisplayViewAdapter.h"
#include "HIFramework/EngineWindowKind.h"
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

bool IsModifierKey(int key)
{
    return key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R || key == Qt::Key_AltGr;
}

// The one mapping: Ctrl is Command, Alt is Option, Super is Control.
uint32_t CarbonFromQt(Qt::KeyboardModifiers modifiers)
{
    uint32_t mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= kCarbonCommand;
    if (modifiers & Qt::ShiftModifier)
        mask |= kCarbonShift;
    if (modifiers & Qt::AltModifier)
        mask |= kCarbonOption;
    if (modifiers & Qt::MetaModifier)
        mask |= kCarbonControl;
    return mask;
}

uint32_t CarbonForModifierKey(int key)
{
    switch (key)
    {
    case Qt::Key_Control:
        return kCarbonCommand;
    case Qt::Key_Shift:
        return kCarbonShift;
    case Qt::Key_Alt:
        return kCarbonOption;
    default:
        return kCarbonControl;
    }
}

// The characters of a Qt key as the switcher reads them: function keys as their private-use
// characters, letters lower case without Shift.
SwitcherKeyEvent KeyEventFromQt(const QKeyEvent& event)
{
    SwitcherKeyEvent key;
    key.modifiers = CarbonFromQt(event.modifiers());
    key.repeat = event.isAutoRepeat();
    char16_t special = 0;
    switch (event.key())
    {
    case Qt::Key_Return:
        special = 13;
        break;
    case Qt::Key_Enter:
        special = 3;
        break;
    case Qt::Key_Tab:
        special = 9;
        break;
    case Qt::Key_Backtab:
        special = 25;
        break;
    case Qt::Key_Escape:
        special = 27;
        break;
    case Qt::Key_Up:
        special = 0xF700;
        break;
    case Qt::Key_Down:
        special = 0xF701;
        break;
    case Qt::Key_Left:
        special = 0xF702;
        break;
    case Qt::Key_Right:
        special = 0xF703;
        break;
    default:
        break;
    }
    if (special)
    {
        key.characters = key.charactersIgnoringModifiers = QString(QChar(special));
        return key;
    }
    key.characters = event.text();
    if (event.key() >= 0x20 && event.key() < 0x7F)
    {
        QChar c(event.key());
        key.charactersIgnoringModifiers = QString(c.isLetter() && !(event.modifiers() & Qt::ShiftModifier)
                                                      ? c.toLower()
                                                      : c);
    }
    else
        key.charactersIgnoringModifiers = event.text();
    return key;
}

} // namespace

SwitcherKeyEvent SwitcherKeyEventFromQt(const QKeyEvent& event)
{
    return KeyEventFromQt(event);
}

std::optional<uint32_t> SwitcherModifiersAfter(const QKeyEvent& event, bool pressed)
{
    if (!IsModifierKey(event.key()))
        return std::nullopt;
    const uint32_t key = CarbonForModifierKey(event.key());
    const uint32_t others = CarbonFromQt(event.modifiers());
    return pressed ? others | key : others & ~key;
}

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
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("application switcher")));
    PSHUDController* open = Current();
    if (open && open->actionUID() == actionUUID)
    {
        open->TriggerFired();
        return false;
    }
    if (open)
        open->CloseWindow();
    auto* controller = new PSHUDController;
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("ProgramSwitcher"), controller) || !controller->hudPanel() ||
        !controller->mBackground)
    {
        QVLog("always", "The application switcher could not be built");
        delete controller;
        return QVFailure(EngineWindowNotAvailable(QStringLiteral("application switcher")));
    }
    controller->SetupWithAction(action, actionUUID, modifiers);
    return true;
}

PSHUDController* PSHUDController::Current()
{
    // A switcher that is fading out still counts until it has closed, but a new opening
    // replaces it: only the newest open one answers.
    PSHUDController* found = nullptr;
    for (QVWindowController* controller : qvr::windowControllersWithClass(staticMetaObject))
    {
        auto* switcher = static_cast<PSHUDController*>(controller);
        if (!switcher->mClosed && !switcher->IsClosing())
            found = switcher;
    }
    return found;
}

void PSHUDController::CloseAllNow()
{
    for (QVWindowController* controller : qvr::windowControllersWithClass(staticMetaObject))
        if (QVWindow* shown = controller->window())
            shown->close();
}

PSHUDController::PSHUDController() = default;

PSHUDController::~PSHUDController()
{
    // Whatever path led here, nothing the switcher took outlives it.
    EndKeyboard();
    TempEnableDesiredHotKeys();
    if (mWatcher)
        XRunningApplicatioNotification::RemoveFrontAppChangedWatcher(mWatcher.get());
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
}

HUDPanel* PSHUDController::hudPanel() const
{
    return qobject_cast<HUDPanel*>(window());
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

    HUDPanel* panel = hudPanel();
    panel->setController(this, this);
    mBackground->setController(this, this);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAutoFillBackground(false);
    panel->setWindowTitle(QString(panel->windowTitle()).replace(QStringLiteral("%@"), QStringLiteral("Quavrel")));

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
    SetupWindowLocation();
    if (mContent && mContent->isIconArray())
    {
        mContent->iconarray()->setIconSize(action.GetIconSize());
        mContent->iconarray()->setEnableMouseRollover(action.GetMouseRollover());
    }
    RebuildSwitcherWindow();

    mWatcher = std::make_shared<PSFrontAppWatcher>(this);
    XRunningApplicatioNotification::AddFrontAppChangedWatcher(mWatcher);
    TempDisableDesiredHotKeys();

    panel->installEventFilter(this);
    panel->makeKeyAndOrderFront(nullptr);
    qvr::addWindowController(this);
    StartKeyboard();
}

void PSHUDController::TriggerFired()
{
    if (IsClosing() || !mContent)
        return;
    mContent->AdvanceSelection();
    mTypeAhead.clear();
}

bool PSHUDController::IsClosing() const
{
    const HUDPanel* panel = hudPanel();
    return mClosed || !panel || panel->IsClosing();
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

void PSHUDController::SetupWindowLocation()
{
    ScreenInfo::ScopedScreenSnapshot snapshot;
    const std::vector<ScreenInfo::Display> screens = ScreenInfo::AllScreens();
    const QVResult<QPointF> mouse = Platform::XDesktop::Current().MouseLocation();
    std::optional<ScreenInfo::Display> under;
    for (const ScreenInfo::Display& display : screens)
        if (mouse && display.screen.frame.contains(*mouse))
        {
            under = display;
            break;
        }
    if (!under && !screens.empty())
        under = screens.front();
    QRectF visible;
    if (under)
        visible = qvr::ScreenVisibleFrame(*under);
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        visible = QVWindow::ScreenRectFromQt(screen->availableGeometry());
    mDisplayAvailableRect = visible.adjusted(10, 10, -10, -10);
    QPointF centre(mDisplayAvailableRect.x() + mDisplayAvailableRect.width() * 0.5,
                   mDisplayAvailableRect.y() + mDisplayAvailableRect.height() * 0.7);
    if (mProgramSwitcherActionCopy && mProgramSwitcherActionCopy->GetSwitcherUnderMouse() && mouse &&
        !screens.empty())
    {
        // The desktop is top-down from the zero screen's top; windows are bottom-up.
        const QRectF zero = screens.front().screen.frame;
        centre = QPointF(mouse->x(), zero.height() - mouse->y());
    }
    mDisplayCenter = QPointF(std::round(centre.x()), std::round(centre.y()));
}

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

std::optional<bool> PSHUDController::GotKeyDown(const QKeyEvent& event)
{
    // With the keyboard grabbed, keys come only from the grab.
    if (mGrab)
        return true;
    if (IsModifierKey(event.key()))
    {
        mFocusModifiers = CarbonFromQt(event.modifiers()) | CarbonForModifierKey(event.key());
        flagsChanged(mFocusModifiers);
        return true;
    }
    return performKeyEquivalent(KeyEventFromQt(event));
}

bool PSHUDController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window())
    {
        if (event->type() == QEvent::Close)
            windowWillClose();
        else if (event->type() == QEvent::KeyRelease && !mGrab)
        {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (IsModifierKey(key->key()) && !key->isAutoRepeat())
            {
                mFocusModifiers = CarbonFromQt(key->modifiers()) & ~CarbonForModifierKey(key->key());
                flagsChanged(mFocusModifiers);
                return true;
            }
        }
    }
    return QVWindowController::eventFilter(watched, event);
}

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

void PSHUDController::CloseWindow()
{
    EndKeyboard();
    if (HUDPanel* panel = hudPanel())
        panel->CloseWindow();
}

void PSHUDController::windowWillClose()
{
    if (mClosed)
        return;
    mClosed = true;
    if (mBackground)
        mBackground->setController(nullptr, nullptr);
    for (IconArrayBase* array : {mIconGridView.data(), mHorizontalView.data(), mVerticalView.data()})
        if (array)
            array->setController(nullptr, nullptr, nullptr);
    EndKeyboard();
    TempEnableDesiredHotKeys();
    if (mWatcher)
    {
        XRunningApplicatioNotification::RemoveFrontAppChangedWatcher(mWatcher.get());
        mWatcher.reset();
    }
    if (HUDPanel* panel = hudPanel())
    {
        panel->setController(nullptr, nullptr);
        EngineWindowHandling::RemoveAndResetFrontWindow(panel);
    }
    QPointer<PSHUDController> self(this);
    // Removing deletes it: not while its window is still in its close event.
    Platform::Clock::Get().After(0, [self] {
        if (self)
            qvr::removeWindowController(self);
    });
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
    mKeySource = KeySource::Focus;
    if (!Platform::HotKeyRegistrar::Current().CanGrabKeyboard())
        return;
    mGrabRetryUntil = Platform::Clock::Get().EventTime() + kGrabRetryPeriod;
    TryGrab();
}

void PSHUDController::TryGrab()
{
    if (mClosed || IsClosing())
        return;
    QPointer<PSHUDController> self(this);
    QVResult<std::unique_ptr<Platform::KeyboardGrab>> grab = Platform::HotKeyRegistrar::Current().GrabKeyboard(
        [self](const Platform::GrabbedKey& key)
        {
            if (self)
                self->HandleGrabbedKey(key);
        });
    if (grab)
    {
        mGrab = std::move(*grab);
        mGrabRetry.reset();
        mKeySource = KeySource::Grab;
        if (HUDPanel* panel = hudPanel())
            panel->setKeyboardGrabbed(true);
        return;
    }
    if (Platform::Clock::Get().EventTime() >= mGrabRetryUntil)
    {
        static bool logged = false;
        if (!logged)
            QVLog("always", "The application switcher could not take the keyboard (%@); it reads keys from its window",
                  grab.error());
        logged = true;
        mGrabRetry.reset();
        return;
    }
    if (!mGrabRetry)
    {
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
    if (!mGrab)
        return;
    mGrab.reset();
    mKeySource = KeySource::Focus;
    if (HUDPanel* panel = hudPanel())
        panel->setKeyboardGrabbed(false);
}

void PSHUDController::HandleGrabbedKey(const Platform::GrabbedKey& key)
{
    switch (key.kind)
    {
    case Platform::GrabbedKey::Press:
        performKeyEquivalent(
            SwitcherKeyEvent{true, key.characters, key.charactersIgnoringModifiers, key.modifiers, key.repeat});
        break;
    case Platform::GrabbedKey::Release:
        break;
    case Platform::GrabbedKey::ModifiersChanged:
        flagsChanged(key.modifiers);
        break;
    }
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

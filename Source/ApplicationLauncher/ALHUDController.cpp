#include "ApplicationLauncher/ALHUDController.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QKeyEvent>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/InterfaceControl/AApplicationLauncher.h"
#include "Defines/QVSwitcherWindowKeys.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/CopyAllApplications.h"
#include "MFramework/XApplicationIdentifier.h"
#include "MFramework/XHideOthersWhenAppActivates.h"
#include "MFramework/XRecentApplicationsList.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/HotKeyRegistrar.h"
#include "ProgramSwitcher/PSHUDController.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanel.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

constexpr double kALFadeOutPeriod = 0.2;
constexpr int kALSwitcherLevel = 25;
constexpr double kALItemSide = 256;

} // namespace

// ---- Opening

QVResult<bool> ALHUDController::TriggerFired(const AApplicationLauncher& action, const QString& actionUUID,
                                             uint32_t modifiers)
{
    return SwitcherPanelController::TriggerFired<ALHUDController>(action, actionUUID, modifiers,
                                                                  QStringLiteral("ApplicationLauncher"));
}

ALHUDController::ALHUDController() : SwitcherPanelController(PanelName()) {}

ALHUDController::~ALHUDController() = default;

void ALHUDController::SetupWithAction(const AApplicationLauncher& action, const QString& actionUUID,
                                      uint32_t modifiers)
{
    mActionUID = actionUUID;
    mTrippedModifiers = mPreviousModifiers = mCurrentModifiers = modifiers;
    mHideOthers = action.GetHideOthers();
    mDrawing = std::make_shared<HUDDrawing>(QVColor(action.GetColour()));
    mTypeAhead = TypeAhead();
    // The modifiers that opened the launcher make no jumps until let go once.
    mCanOptionArrow = !(modifiers & kCarbonOption);
    mCanCommandArrow = !(modifiers & kCarbonCommand);

    PreparePanel();
    HUDPanel* panel = hudPanel();
    panel->setCloseOnResignKey(true);
    panel->setLevel(kALSwitcherLevel);
    panel->setFadeOutPeriod(kALFadeOutPeriod);

    mApplicationsCoverFlow->setImageKeyPath(QStringLiteral("image"));
    mApplicationsCoverFlow->setShowsScrollBar(true);
    mApplicationsCoverFlow->setShowsLabels(true);
    mApplicationsCoverFlow->setItemSize(QSizeF(kALItemSide, kALItemSide));
    panel->makeFirstResponder(mApplicationsCoverFlow);

    CopyAllApplications::CopyApplications(action.GetApplicationMask(), mApplications,
                                          action.GetIncludedApplications(), action.GetExcludedApplications());
    mApplications.SortAlphabetically();

    std::optional<XApplicationIdentifier> initial;
    XApplicationList recent;
    XRecentApplicationsList::GetRecentlyQuitApplications(recent, 1);
    if (recent.Count() > 0)
        initial = recent.At(0);
    else if (const std::vector<QVRRunningApplication> byUse = XRunningApplicationsList::GetForegroundApplicationsSortedByUse();
             byUse.size() > 1)
        initial = XApplicationIdentifier(byUse[1]);
    int selection = 0;
    if (initial)
        for (size_t i = 0; i < mApplications.Count(); ++i)
            if (mApplications.At(i).SameSpecificApplication(*initial))
            {
                selection = int(i);
                break;
            }

    std::vector<QVCoverFlowView::Item> content;
    content.reserve(mApplications.Count());
    for (size_t i = 0; i < mApplications.Count(); ++i)
    {
        const XApplicationIdentifier& application = mApplications.At(i);
        // Images are made only for the items on screen.
        content.push_back(QVCoverFlowView::Item{[application] { return PSHUDController::IconFor(application, 256); },
                                                PSNameWithoutExtension(application.GetName())});
    }
    SetupWindowLocation(action.GetSwitcherUnderMouse());
    PlaceWindow();
    mApplicationsCoverFlow->setContent(std::move(content));
    mApplicationsCoverFlow->setSelectionIndex(selection);
    QPointer<ALHUDController> self(this);
    mApplicationsCoverFlow->setAction([self] {
        if (self)
            self->CommitChangesAndClose();
    });
    mApplicationsCoverFlow->setMenuHandler([self](const QPoint& global) {
        if (self)
            self->openContextualMenu(global);
    });
    ShowPanel();
}

void ALHUDController::TriggerFired()
{
    if (!IsClosing())
        AdvanceSelection();
}

int ALHUDController::selectionIndex() const
{
    return mApplicationsCoverFlow ? mApplicationsCoverFlow->selectionIndex() : -1;
}

bool ALHUDController::ValidSelection() const
{
    const int selection = selectionIndex();
    return selection >= 0 && size_t(selection) < mApplications.Count();
}

QString ALHUDController::selectedName() const
{
    return ValidSelection() ? mApplicationsCoverFlow->nameAt(size_t(selectionIndex())) : QString();
}

// ---- Where the window goes

void ALHUDController::PlaceWindow()
{
    HUDPanel* panel = hudPanel();
    if (!panel || !mApplicationsCoverFlow || mDisplayAvailableRect.isEmpty())
        return;
    const QRectF inset = mDisplayAvailableRect.adjusted(50, 50, -50, -50);
    const double height = mApplicationsCoverFlow->requiredHeightForItemHeight(kALItemSide);
    double y = mDisplayCenter.y() - height / 2;
    y = std::max(y, mDisplayAvailableRect.y());
    y = std::min(y, mDisplayAvailableRect.y() + mDisplayAvailableRect.height() - height);
    panel->setFrame(QRectF(inset.x(), y, inset.width(), height));
    panel->update();
}

// ---- Selection

void ALHUDController::Select(int index)
{
    mTypeAhead.clear();
    if (!mApplicationsCoverFlow || mApplications.Count() == 0)
        return;
    mApplicationsCoverFlow->setSelectionIndex(std::clamp(index, 0, int(mApplications.Count()) - 1));
}

void ALHUDController::AdvanceSelection()
{
    Select(selectionIndex() + 1);
}

void ALHUDController::RetreatSelection()
{
    Select(selectionIndex() - 1);
}

void ALHUDController::AdvanceSelectionToEnd()
{
    Select(int(mApplications.Count()) - 1);
}

void ALHUDController::RetreatSelectionToStart()
{
    Select(0);
}

bool ALHUDController::bigArrowMovement(uint32_t modifiers) const
{
    return ((modifiers & kCarbonOption) && mCanOptionArrow) || ((modifiers & kCarbonCommand) && mCanCommandArrow);
}

// ---- Keys

bool ALHUDController::performKeyEquivalent(const SwitcherKeyEvent& event)
{
    if (IsClosing() || !event.keyDown || event.charactersIgnoringModifiers.size() != 1)
        return true;
    mCurrentModifiers = event.modifiers;
    const char16_t k = event.charactersIgnoringModifiers[0].unicode();
    const bool letter = QChar(k).isLetter();
    switch (k)
    {
    case 3:
    case 13:
        CommitChangesAndClose();
        break;
    case 9:
        (event.modifiers & kCarbonShift) ? RetreatSelection() : AdvanceSelection();
        break;
    case 25:
        RetreatSelection();
        break;
    case 27:
    case u'.':
        hudPanel()->CloseWindowNow();
        break;
    case 0xF702:
        bigArrowMovement(event.modifiers) ? RetreatSelectionToStart() : RetreatSelection();
        break;
    case 0xF703:
        bigArrowMovement(event.modifiers) ? AdvanceSelectionToEnd() : AdvanceSelection();
        break;
    default:
        if (k == u'w' && (event.modifiers & kCarbonCommand))
            hudPanel()->CloseWindowNow();
        else if (!letter && QVSwitcherWindowKeys::IsNextUniChar(k))
            AdvanceSelection();
        else if (!letter && QVSwitcherWindowKeys::IsPreviousUniChar(k))
            RetreatSelection();
        else if (!event.repeat)
        {
            // Letters are never moves here: they are typed.
            if (mTypeAhead.addCharacterIgnoringModifiers(k) && mApplicationsCoverFlow)
            {
                QVCoverFlowView* view = mApplicationsCoverFlow;
                const std::optional<size_t> match = mTypeAhead.bestMatchIndex(view->typeAheadNames());
                QVAssertText(match.has_value(), "index != NSNotFound");
                if (match)
                    view->setSelectionIndex(int(*match));
                return true;
            }
        }
        break;
    }
    mTypeAhead.clear();
    return true;
}

void ALHUDController::flagsChanged(uint32_t carbonModifiers)
{
    if (IsClosing())
        return;
    mCurrentModifiers = carbonModifiers;
    if ((carbonModifiers & kCarbonShift) && !(mPreviousModifiers & kCarbonShift))
        RetreatSelection();
    mPreviousModifiers = carbonModifiers;
    if (!(carbonModifiers & kCarbonOption))
        mCanOptionArrow = true;
    if (!(carbonModifiers & kCarbonCommand))
        mCanCommandArrow = true;
}

// ---- Commit and close

void ALHUDController::CommitChangesAndClose()
{
    HUDPanel* panel = hudPanel();
    if (!panel || IsClosing())
        return;
    panel->StartClosingWindow();
    panel->SetCloseFade();
    EndKeyboard();
    if (ValidSelection())
    {
        const XApplicationIdentifier application = mApplications.At(size_t(selectionIndex()));
        if (mHideOthers)
            XHideOthersWhenAppActivates::HideOthersWhenAppActivates(application);
        // The chosen application takes the front: closing must not hand it back.
        EngineWindowHandling::JustRemove(panel);
        application.Switch(true, (mCurrentModifiers & kCarbonOption) != 0, false);
    }
    panel->CloseWindow();
}

void ALHUDController::popupLaunchAndHideOthers(QObject*)
{
    mHideOthers = true;
    CommitChangesAndClose();
}

void ALHUDController::popupQuit(QObject*)
{
    if (ValidSelection())
        mApplications.At(size_t(selectionIndex())).Quit(false);
    CloseWindow();
}

void ALHUDController::popupQuitRelaunch(QObject*)
{
    if (ValidSelection())
        mApplications.At(size_t(selectionIndex())).Quit(true);
    CloseWindow();
}

void ALHUDController::popupGetInfo(QObject*)
{
    if (!ValidSelection())
        return;
    const XApplicationIdentifier application = mApplications.At(size_t(selectionIndex()));
    CloseWindow();
    application.GetInfoInFinder();
}

void ALHUDController::popupReveal(QObject*)
{
    if (!ValidSelection())
        return;
    const XApplicationIdentifier application = mApplications.At(size_t(selectionIndex()));
    CloseWindow();
    application.RevealInFinder();
}

void ALHUDController::openContextualMenu(const QPoint& global)
{
    if (IsClosing())
        return;
    if (!mContextualMenu)
    {
        mContextualMenu = QVMenuLoader::LoadMenuForTarget(QStringLiteral("ALContextualMenu"), this, &mMenuItems);
        QVAssertText(mContextualMenu, "mContextualMenu");
        if (!mContextualMenu)
            return;
    }
    const bool valid = ValidSelection();
    const bool running = valid && mApplications.At(size_t(selectionIndex())).IsRunning();
    const auto title = [this](const char* id, const QString& text)
    {
        if (QVMenuItem* found = mMenuItems.value(QString::fromLatin1(id)))
            found->setTitle(text);
    };
    title("appName", valid ? PSNameWithoutExtension(mApplications.At(size_t(selectionIndex())).GetName()) : QString());
    title("launch", qvr::localized(QString::fromLatin1(running ? "ALSwitchMenu" : "ALLaunchMenu")));
    title("launchAndHideOthers",
          qvr::localized(QString::fromLatin1(running ? "ALSwitchAndHideOthersMenu" : "ALLaunchAndHideOthersMenu")));
    mContextualMenu->popup(global);
}

bool ALHUDController::validateAction(const QByteArray& action) const
{
    if (action == "popupQuit:" || action == "popupQuitRelaunch:")
        return ValidSelection() && mApplications.At(size_t(selectionIndex())).IsRunning();
    return !action.isEmpty();
}

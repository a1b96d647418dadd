#include "WindowSwitcher/WSHUDController.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/InterfaceControl/AWindowSwitcher.h"
#include "Defines/QVSwitcherWindowKeys.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVMenuLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XApplicationIdentifier.h"
#include "Platform/Clock.h"
#include "Platform/HotKeyRegistrar.h"
#include "ProgramSwitcher/PSHUDController.h"
#include "Themed/HUDDrawing.h"
#include "Themed/HUDPanel.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{

constexpr uint32_t kWSTrippable = kCarbonCommand | kCarbonOption | kCarbonControl;
constexpr uint32_t kWSModifierBits = kCarbonCommand | kCarbonShift | kCarbonOption | kCarbonControl;
constexpr double kWSFadeOutPeriod = 0.2;
constexpr double kWSMainAgainDelay = 0.1;
constexpr int kWSSwitcherLevel = 25;
constexpr int kWSIconSize = 16;

bool CompareTitles(const QString& a, const QString& b)
{
    static const QCollator collator = []
    {
        QCollator made;
        made.setNumericMode(true);
        return made;
    }();
    return collator.compare(a, b) < 0;
}

// The switcher has closed by then: a chosen window that cannot be raised (it closed meanwhile)
// is logged.
void RaiseChosenWindow(qint64 window)
{
    if (QVResult<void> raised = Platform::XDesktop::Current().MakeWindowMain(window); !raised)
        QVLog("always", "CommitChangesAndClose(): %@", raised.error());
}

} // namespace

// ---- The window list

bool WSWindowList::KeepsSubrole(const QString& subrole)
{
    return subrole.isEmpty() || subrole == QLatin1String("AXStandardWindow") ||
           subrole == QLatin1String("AXDialog") || subrole == QLatin1String("AXSystemDialog");
}

QVResult<std::unique_ptr<WSWindowList>> WSWindowList::Build(qint64 processIdentifier)
{
    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    QVResult<std::vector<Platform::DesktopWindow>> windows = desktop.Windows();
    if (!windows)
        return QVFailure(windows.error());
    std::vector<WSWindowEntry> entries;
    for (const Platform::DesktopWindow& window : *windows)
    {
        if (window.processIdentifier != processIdentifier || !window.title || window.title->isEmpty())
            continue;
        if (!KeepsSubrole(window.subrole))
        {
            QVLog("ScreenInfo", "WS Ignoring window with Subrole %@", window.subrole);
            continue;
        }
        WSWindowEntry entry;
        entry.window = window.windowNumber;
        entry.title = *window.title;
        const QVResult<bool> minimized = desktop.IsWindowMinimized(window.windowNumber);
        entry.minimized = minimized && *minimized;
        entry.minimizeMark = entry.minimized;
        entry.main = window.main;
        entries.push_back(std::move(entry));
    }
    return std::make_unique<WSWindowList>(std::move(entries));
}

void WSWindowList::SortAlphabetically()
{
    std::stable_sort(mEntries.begin(), mEntries.end(),
                     [](const WSWindowEntry& a, const WSWindowEntry& b) { return CompareTitles(a.title, b.title); });
}

QVResult<void> WSWindowList::PerformWindowActionAtIndex(size_t index)
{
    QVAssertText(index < mEntries.size(), "0 <= inIndex && inIndex < mWindowList->GetCount()");
    if (index >= mEntries.size())
        return {};
    WSWindowEntry& entry = mEntries[index];
    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    if (entry.minimizeMark != entry.minimized)
    {
        if (QVResult<void> done = desktop.SetWindowMinimized(entry.window, entry.minimizeMark); !done)
            return done;
        entry.minimized = entry.minimizeMark;
    }
    if (entry.closeMark)
    {
        if (QVResult<void> done = desktop.CloseWindow(entry.window); !done)
            return done;
        // Once asked, the window is gone as far as this list goes.
        entry.closeMark = false;
    }
    return {};
}

// ---- Opening

QVResult<bool> WSHUDController::TriggerFired(const AWindowSwitcher& action, const QString& actionUUID,
                                             uint32_t modifiers)
{
    return SwitcherPanelController::TriggerFired<WSHUDController>(action, actionUUID, modifiers,
                                                                  QStringLiteral("WindowSwitcher"));
}

WSHUDController::WSHUDController() : SwitcherPanelController(PanelName()) {}

WSHUDController::~WSHUDController() = default;

void WSHUDController::SetupWithAction(const AWindowSwitcher& action, const QString& actionUUID, uint32_t modifiers)
{
    mActionUID = actionUUID;
    mSortAlphabetically = action.GetSortAlphabetically();
    mTrippedModifiers = modifiers & kWSTrippable;
    mDrawing = std::make_shared<HUDDrawing>(QVColor(action.GetColour()));

    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    // Only a desktop that cannot list windows leaves the switcher without them.
    const bool canList = bool(desktop.Windows());
    mEmptyMessage = qvr::localized(canList ? QStringLiteral("wsWindowSwitchNoWindowsString")
                                           : QStringLiteral("wsWindowSwitchNoAXAString"));

    PreparePanel();
    HUDPanel* panel = hudPanel();
    panel->setCloseOnResignKey(true);
    panel->setLevel(kWSSwitcherLevel);
    panel->setFadeOutPeriod(kWSFadeOutPeriod);
    if (panel->contentView())
        mOriginalContentBounds = panel->contentView()->bounds();
    mOriginalIconArrayBounds = mWindowArrayView->bounds();
    mWindowArrayView->setController(this, this, this);
    panel->makeFirstResponder(mWindowArrayView);

    // The strip: every foreground application, alphabetical; the front one is current.
    if (QVResult<std::vector<Platform::DesktopApplication>> running = desktop.RunningApplications())
    {
        for (const Platform::DesktopApplication& application : *running)
            if (!application.background)
            {
                if (!mCurrentApplication)
                    mCurrentApplication = application.processIdentifier;
                mRunningApplications.push_back(application);
            }
    }
    if (!mCurrentApplication)
    {
        qint64 pid = 0;
        if (XApplicationIdentifier::FinderDefaultApplication().GetPID(pid))
            mCurrentApplication = pid;
    }
    std::stable_sort(mRunningApplications.begin(), mRunningApplications.end(),
                     [](const Platform::DesktopApplication& a, const Platform::DesktopApplication& b)
                     { return CompareTitles(a.name, b.name); });
    if (mApplicationsCoverFlow)
    {
        mApplicationsCoverFlow->setImageKeyPath(QStringLiteral("image"));
        mApplicationsCoverFlow->setShowsScrollBar(true);
        mApplicationsCoverFlow->setShowsLabels(true);
        mApplicationsCoverFlow->setItemSize(QSizeF(128, 128));
        std::vector<QVCoverFlowView::Item> content;
        for (const Platform::DesktopApplication& application : mRunningApplications)
        {
            const XApplicationIdentifier identifier = XApplicationIdentifier::FromProcessIdentifier(application.processIdentifier);
            content.push_back(QVCoverFlowView::Item{[identifier] { return PSHUDController::IconFor(identifier, 128); },
                                                    PSNameWithoutExtension(application.name)});
        }
        mApplicationsCoverFlow->setContent(std::move(content));
        mApplicationsCoverFlow->setSelectionIndex(std::max(0, applicationIndex()));
        QPointer<WSHUDController> self(this);
        mApplicationsCoverFlow->setAction([self] {
            if (self)
                self->MoveApplication(0);
        });
    }

    RebuildSwitcherWindow();
    SetupWindowLocation(action.GetSwitcherUnderMouse());
    mWindowArrayView->setIconSize(kWSIconSize);
    mWindowArrayView->setEnableMouseRollover(action.GetMouseRollover());
    PlaceWindow();
    ShowPanel();
}

void WSHUDController::TriggerFired()
{
    if (IsClosing() || !mWindowArrayView)
        return;
    mWindowArrayView->AdvanceSelection();
}

bool WSHUDController::ValidIndex(int index) const
{
    return mWindowList && index >= 0 && size_t(index) < mWindowList->GetCount();
}

void WSHUDController::Redraw()
{
    if (mWindowArrayView)
        mWindowArrayView->update();
}

int WSHUDController::applicationIndex() const
{
    for (size_t i = 0; i < mRunningApplications.size(); ++i)
        if (mRunningApplications[i].processIdentifier == mCurrentApplication)
            return int(i);
    return -1;
}

// ---- Building

void WSHUDController::RebuildWindowList(qint64 application)
{
    std::optional<qint64> selected;
    if (ValidIndex(mSelectionIndex))
        selected = mWindowList->At(size_t(mSelectionIndex)).window;
    mWindowList.reset();
    QVResult<std::unique_ptr<WSWindowList>> built = WSWindowList::Build(application);
    mWindowList = built ? std::move(*built) : std::make_unique<WSWindowList>(std::vector<WSWindowList::WSWindowEntry>{});
    std::optional<qint64> first, second;
    if (mWindowList->GetCount() > 0)
        first = mWindowList->At(0).window;
    if (mWindowList->GetCount() > 1)
        second = mWindowList->At(1).window;
    if (mSortAlphabetically)
        mWindowList->SortAlphabetically();
    const auto indexOf = [this](std::optional<qint64> window) -> std::optional<int>
    {
        if (window)
            for (size_t i = 0; i < mWindowList->GetCount(); ++i)
                if (mWindowList->At(i).window == *window)
                    return int(i);
        return std::nullopt;
    };
    mSelectionIndex = indexOf(selected).value_or(indexOf(second).value_or(indexOf(first).value_or(0)));
    if (mWindowArrayView)
    {
        mWindowArrayView->Rebuilt();
        mWindowArrayView->update();
    }
}

void WSHUDController::RebuildSwitcherWindow()
{
    if (IsClosing() && window() && window()->isVisible())
        return;
    RebuildWindowList(mCurrentApplication);
    PlaceWindow();
    Redraw();
}

void WSHUDController::PlaceWindow()
{
    HUDPanel* panel = hudPanel();
    if (!panel || !mWindowArrayView || mDisplayAvailableRect.isEmpty())
        return;
    const QSizeF margin = mOriginalContentBounds.size() - mOriginalIconArrayBounds.size();
    const QSizeF desired = mWindowArrayView->GetDesiredSizeForAvailableSize(mDisplayAvailableRect.size() - margin);
    const QRectF& available = mDisplayAvailableRect;
    const double width = panel->frame().width();
    const double height = desired.height() + margin.height();
    double x = mDisplayCenter.x() - width / 2;
    x = std::min(x, available.right() - width);
    x = std::max(x, available.x());
    // Window coordinates are bottom-up: the top edge sits 20 points below the area's top.
    const double y = available.y() + available.height() - 20 - height;
    panel->setFrame(QRectF(x, y, width, height));
    panel->update();
}

// ---- Keys

bool WSHUDController::performKeyEquivalent(const SwitcherKeyEvent& event)
{
    if (IsClosing() || !event.keyDown || !mWindowArrayView || event.charactersIgnoringModifiers.size() != 1)
        return true;
    const char16_t k = event.charactersIgnoringModifiers[0].unicode();
    switch (k)
    {
    case 3:
    case 13:
        CommitChangesAndClose();
        return true;
    case 9:
        if (event.modifiers & kCarbonShift)
            mWindowArrayView->RetreatSelection();
        else
            mWindowArrayView->AdvanceSelection();
        return true;
    case 25:
        mWindowArrayView->RetreatSelection();
        return true;
    case 27:
    case u'.':
        hudPanel()->CloseWindowNow();
        return true;
    case u'w':
        if (event.modifiers & kCarbonCommand)
        {
            hudPanel()->CloseWindowNow();
            return true;
        }
        break;
    case 0xF700:
        mWindowArrayView->MoveSelectionUp();
        return true;
    case 0xF701:
        mWindowArrayView->MoveSelectionDown();
        return true;
    case 0xF702:
        MoveToPreviousApplication();
        return true;
    case 0xF703:
        MoveToNextApplication();
        return true;
    default:
        break;
    }
    if (QVSwitcherWindowKeys::IsNextUniChar(k))
        mWindowArrayView->AdvanceSelection();
    else if (QVSwitcherWindowKeys::IsPreviousUniChar(k))
        mWindowArrayView->RetreatSelection();
    else if (event.repeat)
        return true;
    else if (QVSwitcherWindowKeys::IsWinCloseUniChar(k))
        MarkSelectionToClose();
    else if (QVSwitcherWindowKeys::IsWinMinimizeUniChar(k))
        MarkSelectionToMinimize();
    else if (QVSwitcherWindowKeys::IsSelectCurrentUniChar(k))
        SelectCurrent();
    else if (k >= u'1' && k <= u'9' && ValidIndex(int(k - u'1')))
        setSelectionIndex(int(k - u'1'));
    return true;
}

void WSHUDController::flagsChanged(uint32_t carbonModifiers)
{
    if (IsClosing() || mTrippedModifiers == 0)
        return;
    const uint32_t held = carbonModifiers & kWSModifierBits;
    if (held == mTrippedModifiers)
        return;
    if (held == (mTrippedModifiers | kCarbonShift))
    {
        if (mWindowArrayView)
            mWindowArrayView->RetreatSelection();
        return;
    }
    CommitChangesAndClose();
}

// ---- Commands

void WSHUDController::MarkSelectionToClose()
{
    if (!ValidIndex(mSelectionIndex))
        return;
    WSWindowList::WSWindowEntry& entry = mWindowList->At(size_t(mSelectionIndex));
    entry.closeMark = !entry.closeMark;
    Redraw();
}

void WSHUDController::MarkSelectionToMinimize()
{
    if (!ValidIndex(mSelectionIndex))
        return;
    WSWindowList::WSWindowEntry& entry = mWindowList->At(size_t(mSelectionIndex));
    entry.minimizeMark = !entry.minimizeMark;
    Redraw();
}

void WSHUDController::SelectCurrent()
{
    if (!mWindowList)
        return;
    for (size_t i = 0; i < mWindowList->GetCount(); ++i)
        if (mWindowList->At(i).main)
        {
            setSelectionIndex(int(i));
            return;
        }
}

void WSHUDController::MoveApplication(int offset)
{
    if (mRunningApplications.empty())
        return;
    const int from = mApplicationsCoverFlow ? mApplicationsCoverFlow->selectionIndex() : std::max(0, applicationIndex());
    const int index = std::clamp(from + offset, 0, int(mRunningApplications.size()) - 1);
    MoveToApplication(index);
}

void WSHUDController::MoveToApplication(int index)
{
    QVAssertText(index >= 0 && size_t(index) < mRunningApplications.size(),
                 "0 <= inIndex && inIndex < mRunningApplications.count");
    if (index < 0 || size_t(index) >= mRunningApplications.size())
        return;
    const qint64 application = mRunningApplications[size_t(index)].processIdentifier;
    if (application == mCurrentApplication)
        return;
    JustCommitChanges();
    mCurrentApplication = application;
    if (mApplicationsCoverFlow && mApplicationsCoverFlow->selectionIndex() != index)
        mApplicationsCoverFlow->setSelectionIndex(index);
    // The new application's windows are not the old one's: the selection starts afresh.
    mWindowList.reset();
    RebuildSwitcherWindow();
}

void WSHUDController::JustCommitChanges()
{
    if (!mWindowList)
        return;
    for (size_t i = 0; i < mWindowList->GetCount(); ++i)
        if (QVResult<void> done = mWindowList->PerformWindowActionAtIndex(i); !done)
        {
            XErrorBeep("JustCommitChanges Exception %@", done.error());
            return;
        }
}

void WSHUDController::CommitChangesAndClose()
{
    HUDPanel* panel = hudPanel();
    if (!panel || IsClosing())
        return;
    panel->StartClosingWindow();
    // The keyboard goes back before anything is brought forward.
    EndKeyboard();
    Platform::XDesktop& desktop = Platform::XDesktop::Current();
    std::optional<qint64> chosen;
    if (ValidIndex(mSelectionIndex))
    {
        WSWindowList::WSWindowEntry& entry = mWindowList->At(size_t(mSelectionIndex));
        // A window that closed meanwhile makes its marks no-ops: the failure is logged with
        // the beep and the commit goes on.
        [&]
        {
            if (entry.minimized)
            {
                entry.minimizeMark = false;
                if (QVResult<void> done = desktop.SetWindowMinimized(entry.window, false); !done)
                    return XErrorBeep("CommitChangesAndClose Exception %@", done.error());
                entry.minimized = false;
            }
            panel->SetCloseFade();
            if (!entry.closeMark)
            {
                if (QVResult<void> done = desktop.MakeWindowMain(entry.window); !done)
                    return XErrorBeep("CommitChangesAndClose Exception %@", done.error());
                chosen = entry.window;
            }
            for (size_t i = 0; i < mWindowList->GetCount(); ++i)
            {
                panel->SetCloseFade();
                if (QVResult<void> done = mWindowList->PerformWindowActionAtIndex(i); !done)
                    return XErrorBeep("CommitChangesAndClose Exception %@", done.error());
            }
        }();
    }
    else if (mWindowList)
        JustCommitChanges();
    panel->SetCloseFade();
    if (mCurrentApplication)
    {
        // The chosen application takes the front: closing must not hand it back.
        EngineWindowHandling::JustRemove(panel);
        if (QVResult<void> activated = desktop.ActivateApplication(mCurrentApplication, false); !activated)
            QVLog("always", "CommitChangesAndClose(): %@", activated.error());
    }
    panel->CloseWindow();
    if (chosen)
    {
        panel->CloseWindowNow();
        // Activating raises the application's own front window: the chosen one goes on top
        // again, now and once the window manager has caught up; a window that closed meanwhile
        // is no longer there to raise, and the failure is logged.
        RaiseChosenWindow(*chosen);
        const qint64 window = *chosen;
        Platform::Clock::Get().After(kWSMainAgainDelay,
                                     [window]
                                     {
                                         const QVResult<void> made = Platform::XDesktop::Current().MakeWindowMain(window);
                                         QVLog("EngineWindowHandling", "WSHUDController chosen window 0x%@ in front again%@",
                                               QString::number(window, 16),
                                               made ? QString() : QStringLiteral(": ") + made.error());
                                         if (!made)
                                             QVLog("always", "CommitChangesAndClose(): %@", made.error());
                                     });
    }
}

void WSHUDController::WindowWillClose()
{
    if (mApplicationsCoverFlow)
        mApplicationsCoverFlow->setShowsLabels(false);
    if (mWindowArrayView)
        mWindowArrayView->setController(nullptr, nullptr, nullptr);
}

// ---- The contextual menu

void WSHUDController::openContextualMenu(const QPoint& global)
{
    if (IsClosing())
        return;
    if (!mContextualMenu)
    {
        QHash<QString, QVMenuItem*> items;
        mContextualMenu = QVMenuLoader::LoadMenuForTarget(QStringLiteral("WSContextualMenu"), this, &items);
        QVAssertText(mContextualMenu, "mContextualMenu");
        if (!mContextualMenu)
            return;
        mTitleMenuItem = items.value(QStringLiteral("windowTitle"));
    }
    if (mTitleMenuItem)
        mTitleMenuItem->setTitle(ValidIndex(mSelectionIndex) ? mWindowList->At(size_t(mSelectionIndex)).title
                                                             : QString());
    mContextualMenu->popup(global);
    Redraw();
}

// ---- IconArrayController

int WSHUDController::Count()
{
    return mWindowList ? int(mWindowList->GetCount()) : 0;
}

void WSHUDController::setSelectionIndex(int index)
{
    mSelectionIndex = index;
    Redraw();
}

QString WSHUDController::nameAtIndex(int index)
{
    QVAssertText(ValidIndex(index), "0 <= inIndex && inIndex < mWindowList->GetCount()");
    return ValidIndex(index) ? mWindowList->At(size_t(index)).title : QString();
}

QImage WSHUDController::iconAtIndex(int index)
{
    QVAssertText(ValidIndex(index), "0 <= inIndex && inIndex < mWindowList->GetCount()");
    // Desktop windows carry no document icon.
    return QImage();
}

bool WSHUDController::disabledAtIndex(int index)
{
    QVAssertText(ValidIndex(index), "0 <= inIndex && inIndex < mWindowList->GetCount()");
    return ValidIndex(index) && mWindowList->At(size_t(index)).minimizeMark;
}

bool WSHUDController::closeAtIndex(int index)
{
    QVAssertText(ValidIndex(index), "0 <= inIndex && inIndex < mWindowList->GetCount()");
    return ValidIndex(index) && mWindowList->At(size_t(index)).closeMark;
}

bool WSHUDController::minimizeAtIndex(int index)
{
    QVAssertText(ValidIndex(index), "0 <= inIndex && inIndex < mWindowList->GetCount()");
    if (!ValidIndex(index))
        return false;
    const WSWindowList::WSWindowEntry& entry = mWindowList->At(size_t(index));
    return entry.minimizeMark != entry.minimized;
}

#include "Palette/ThemedPaletteWindowController.h"

#include <algorithm>
#include <cmath>

#include <QEnterEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/ApplicationURLs.h"
#include "MFramework/ScreenInfo.h"
#include "Palette/ConcealUntilAppSwitchHandler.h"
#include "Palette/MacroPaletteAnimation.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "HIFramework/EngineWindowKind.h"
#include "Themed/HUDPanel.h"
#include "Themed/ThemedPaletteController.h"
#include "XCAF/XErrorHandler.h"

namespace
{
bool gConcealAll = false;
// Between the start of a display change and its end step, moves and resizes are the change's own
// and do not replace the frames recorded before it.
bool gConfiguring = false;
std::unique_ptr<ConcealUntilAppSwitchHandler> gConcealUntilAppSwitchHandler;
std::vector<QMetaObject::Connection> gScreenConnections;

constexpr float kTinySpace = 0.0011920929f;
constexpr double kLargestSavedValue = 16384;

// One axis of ScaleFrame: the new low edge of an extent `newExtent` whose free space on each side
// keeps the ratio `before` : `after` within the area from `low` to `low + extent`.
float AnchoredOrigin(float before, float after, float low, float extent, float newExtent)
{
    if (std::fabs(before) < kTinySpace)
        before = 1e-10f;
    if (std::fabs(after) < kTinySpace)
        after = 1e-10f;
    const float newBefore = std::round((extent - newExtent) / (after / before + 1));
    return std::min(low + extent - newExtent, std::max(low, low + newBefore));
}

std::vector<ThemedPaletteWindowController*> AllPalettes()
{
    std::vector<ThemedPaletteWindowController*> palettes;
    for (QVWindowController* controller : qvr::windowControllersWithClass(ThemedPaletteWindowController::staticMetaObject))
        palettes.push_back(static_cast<ThemedPaletteWindowController*>(controller));
    return palettes;
}

double CeilPoint(double start, double target, double progress)
{
    return std::ceil(start + (target - start) * progress);
}
} // namespace

ThemedPaletteWindowController::ThemedPaletteWindowController() = default;

ThemedPaletteWindowController::~ThemedPaletteWindowController()
{
    if (i_expansionAnimation)
        i_expansionAnimation->stopAnimation();
    if (HUDPanel* shown = panel())
        shown->setController(nullptr, nullptr);
}

// ---- Hooks ----

void ThemedPaletteWindowController::UpdateMacroItemList(std::vector<MacroPaletteItem>&)
{
    QVAssertFailed("false");
}

void ThemedPaletteWindowController::SetWindowPositionFromPref()
{
    QVAssertFailed("false");
}

void ThemedPaletteWindowController::SaveWindowPositionToPref()
{
    QVAssertFailed("false");
}

void ThemedPaletteWindowController::CloseWindow(QObject*)
{
    if (HUDPanel* shown = panel())
        shown->CloseWindow();
}

void ThemedPaletteWindowController::LaunchQuavrel(QObject*)
{
    ApplicationURLs::LaunchEditor();
}

// ---- Set-up ----

bool ThemedPaletteWindowController::Setup()
{
    if (!qvr::qvr_cachedNibNamed(QStringLiteral("MacroPalette"), this))
        return false;
    HUDPanel* shown = panel();
    if (!shown || !i_themedPaletteController || !mContentView)
    {
        QVAssertFailed("The layout MacroPalette lacks its panel or content");
        return false;
    }
    shown->setController(this, this);
    i_themedPaletteController->setContentView(mContentView);
    i_themedPaletteController->setWindowController(this);
    mContentView->setMouseTracking(true);
    mContentView->installEventFilter(this);
    shown->installEventFilter(this);
    i_originalFrameDirty = true;
    // The panel woke as a plain floating panel before its controller was known.
    ChooseBackground();
    shown->setLevel(EngineWindowKind::kUtilityWindowLevel);
    EngineWindowKind::SetJoinsAllSpaces(shown, true);
    qvr::addWindowController(this);
    NoteFrameForConfiguration();
    return true;
}

void ThemedPaletteWindowController::ChooseBackground()
{
    // Without a compositing manager a clear window only costs the server a 32-bit window the
    // size of the palette (megabytes for a long one) and shows the same colours over black.
    if (HUDPanel* shown = panel())
        shown->SetDrawnTranslucent(TransparentWindow().value_or(false) && EngineWindowKind::TranslucencyShows());
}

HUDPanel* ThemedPaletteWindowController::panel() const
{
    return qobject_cast<HUDPanel*>(window());
}

void ThemedPaletteWindowController::setTitle(const QString& title)
{
    if (HUDPanel* shown = panel())
        shown->setWindowTitle(title);
    if (i_themedPaletteController)
        i_themedPaletteController->setTitle(title);
}

bool ThemedPaletteWindowController::setTheme(const ThemedPaletteInfo& info)
{
    if (!i_themedPaletteController)
        return false;
    i_themedPaletteController->SetTriggerIncludesPalette(TriggerIncludesPalette());
    i_themedPaletteController->SetTheme(info);
    i_shouldShrink = info.mShrink;
    HUDPanel* shown = panel();
    if (!shown || !shown->isVisible())
        return false;
    ResyncMatrix(true);
    if (!i_shouldShrink && isIcon() && !isAnimating())
        MouseInsideBody();
    else if (i_shouldShrink && isFullyExpanded() && !isAnimating() && mouseIsOutsideBackground())
        MouseOutsideBackground();
    return true;
}

// ---- Showing and sizing ----

bool ThemedPaletteWindowController::hasAnyEntries()
{
    if (!i_matrixIsDirty)
        return i_cachedHasAnyEntires;
    std::vector<MacroPaletteItem> scratch;
    UpdateMacroItemList(scratch);
    return !scratch.empty();
}

void ThemedPaletteWindowController::ShowHide()
{
    HUDPanel* shown = panel();
    if (!shown)
        return;
    const bool hidden = gConcealAll || ForceHidden();
    const bool empty = !hidden && !hasAnyEntries();
    if (hidden || empty)
    {
        QVLog("Palette", "ShowHide hides %@ (concealed %d, no entries %d)", shown->windowTitle(), gConcealAll ? 1 : 0,
              empty ? 1 : 0);
        EnableTracking(false);
        shown->orderOut(nullptr);
        StopAnimation();
        i_expansion = RestingExpansion();
        return;
    }
    if (shown->isVisible())
        return;
    QVLog("Palette", "ShowHide shows %@", shown->windowTitle());
    // A compositing manager may have started or gone since the panel last showed.
    ChooseBackground();
    if (ForceKey().value_or(false))
        shown->makeKeyAndOrderFront(nullptr);
    else
        EngineWindowKind::OrderFront(shown);
    EnableTracking(true);
}

void ThemedPaletteWindowController::ResyncMatrix(bool show)
{
    HUDPanel* shown = panel();
    if (!shown || !i_themedPaletteController)
        return;
    if (!shown->isVisible())
        i_expansion = RestingExpansion();
    i_themedPaletteController->SetIcon(GetIconImage());
    if (!isFullyExpanded())
    {
        i_matrixIsDirty = true;
        ResyncWindow(show);
        return;
    }
    i_matrixIsDirty = false;
    std::vector<MacroPaletteItem> items;
    UpdateMacroItemList(items);
    i_cachedHasAnyEntires = !items.empty();
    i_themedPaletteController->SetMacroPaletteItemList(items);
    i_originalFrameDirty = true;
    ResyncWindow(show);
}

void ThemedPaletteWindowController::ResyncWindow(bool show)
{
    HUDPanel* shown = panel();
    if (!shown || !i_themedPaletteController)
        return;
    // Placing the frame asks about the screens several times (the area, the best screen, the
    // frame's conversions, and the moves and resizes noted for a display change): one reading of
    // them serves the whole step, where each reading is a round trip to the display server.
    ScreenInfo::ScopedScreenSnapshot screens;
    const QSizeF size = i_themedPaletteController->UpdateForListView(i_expansion > 0);
    if (!hasAnyEntries())
    {
        ShowHide();
        return;
    }
    // One repaint for the frame, alpha and scale together: Qt paints once the step is done, what
    // the moves, resizes and the mask uncover marked as one with the content's update below.
    // Updates held back with setUpdatesEnabled would batch nothing more: released, they mark the
    // panel and each of its views apart, and Qt draws an opaque panel's contents twice.
    if (i_originalFrameDirty)
    {
        i_originalFrame = shown->frame();
        i_originalFrameDirty = false;
    }
    QRectF frame;
    // While the animation runs the window keeps the union of its start and end frames and shows
    // each step's frame within it; its last step gives the window the end frame itself.
    std::optional<QRectF> within;
    if (i_expansionAnimation)
    {
        const double progress = i_expanding ? i_expansion : 1 - i_expansion;
        QSizeF targetSize = i_expanding ? size : i_themedPaletteController->viewSizeForIconView();
        // Before its first step an expansion already knows the list it grows to: the window
        // takes the union then, so that no step waits for the larger window's image.
        if (i_expanding && !(i_expansion > 0) && !i_themedPaletteController->listSize().isEmpty())
            targetSize = i_themedPaletteController->listSize();
        const QRectF start = i_originalAnimationFrame;
        if (!i_animationTarget || i_animationTarget->start != start || i_animationTarget->size != targetSize)
        {
            const QRectF area = bestScreenUsedRectForFrame(start);
            i_animationTarget = AnimationTarget{start, targetSize, area, ScaleFrameInArea(start, area, area, targetSize)};
        }
        const QRectF target = i_animationTarget->frame;
        frame = QRectF(CeilPoint(start.x(), target.x(), progress), CeilPoint(start.y(), target.y(), progress),
                       CeilPoint(start.width(), target.width(), progress),
                       CeilPoint(start.height(), target.height(), progress));
        if (progress < 1)
            within = start.united(target);
    }
    else
        frame = ScaleFrameToSize(i_originalFrame, size);
    if (within)
        shown->setFrameShownWithin(frame, *within);
    else
        shown->setFrame(frame);
    shown->setWindowOpacity(0.9 + 0.1 * i_expansion);
    // The content is laid out at `size` and drawn scaled into the frame while it moves.
    if (mContentView)
        mContentView->update();
    if (show && !ForceHidden())
        ShowHide();
}

// ---- Expanding and collapsing ----

std::optional<QPointF> ThemedPaletteWindowController::PointerInContentView() const
{
    HUDPanel* shown = panel();
    if (!shown)
        return std::nullopt;
    const auto pointer = Platform::XDesktop::Current().MouseLocation();
    if (!pointer)
        return std::nullopt;
    // The desktop's points are top-down from the zero screen; the frame is bottom-up.
    const QRectF pixel = QVWindow::ScreenRectFromQt(QRect(pointer->toPoint(), QSize(1, 1)));
    const QRectF frame = shown->frame();
    return QPointF(pointer->x() - frame.x(), pixel.y() + 0.5 - frame.y());
}

bool ThemedPaletteWindowController::InsideBody(const QPointF& point) const
{
    return i_themedPaletteController && i_themedPaletteController->bodyBounds().contains(point);
}

bool ThemedPaletteWindowController::InsideBackground(const QPointF& point) const
{
    return mContentView && mContentView->bounds().contains(point);
}

bool ThemedPaletteWindowController::mouseIsOutsideBackground() const
{
    const auto point = PointerInContentView();
    return !point || !InsideBackground(*point);
}

void ThemedPaletteWindowController::EnableTracking(bool on)
{
    const bool wanted = on && !(isFullyExpanded() && !i_shouldShrink);
    if (wanted == i_enableTracking)
        return;
    if (wanted)
    {
        i_enableTracking = true;
        SetTrackingRect();
    }
    else
    {
        RemoveTracking();
        i_enableTracking = false;
    }
}

void ThemedPaletteWindowController::RemoveTracking()
{
    i_backgroundTrackingArea = false;
    i_bodyTrackingArea = false;
}

void ThemedPaletteWindowController::RedoTracking()
{
    if (!i_enableTracking)
        return;
    RemoveTracking();
    SetTrackingRect();
}

void ThemedPaletteWindowController::SetTrackingRect()
{
    if (!i_enableTracking)
    {
        QVAssertFailed("i_enableTracking");
        return;
    }
    // The pointer is read once, here: each area starts as "inside" when the pointer is in it.
    const auto point = PointerInContentView();
    mInsideBackground = point && InsideBackground(*point);
    mInsideBody = point && InsideBody(*point);
    i_backgroundTrackingArea = true;
    i_bodyTrackingArea = true;
    if (mInsideBody)
    {
        QVAssertText(mInsideBackground, "insideBackground");
        MouseInsideBody();
    }
    else if (!mInsideBackground)
        MouseOutsideBackground();
}

void ThemedPaletteWindowController::BodyTrackingMoved(const QPointF& point)
{
    if (!i_bodyTrackingArea)
        return;
    const bool inside = InsideBody(point);
    if (inside == mInsideBody)
        return;
    mInsideBody = inside;
    if (inside)
    {
        if (!i_enableTracking)
            return QVAssertFailed("i_enableTracking");
        MouseInsideBody();
    }
}

void ThemedPaletteWindowController::StopAnimation()
{
    if (!i_expansionAnimation)
        return;
    i_expansionAnimation->stopAnimation();
    i_animationTarget.reset();
    // Stopped between its steps: the window takes the frame it shows.
    if (HUDPanel* shown = panel(); shown && shown->isShownWithin())
        shown->setFrame(shown->frame());
    // Not deleted here: the animation may be the caller, inside its own step.
    Platform::Clock::Get().After(0, [gone = std::shared_ptr<MacroPaletteAnimation>(std::move(i_expansionAnimation))] {});
}

void ThemedPaletteWindowController::StartAnimation(bool expanding)
{
    HUDPanel* shown = panel();
    EnableTracking(false);
    i_originalFrame = shown->frame();
    i_originalAnimationFrame = i_originalFrame;
    i_originalFrameDirty = false;
    i_expanding = expanding;
    i_animationTarget.reset();
    i_expansionAnimation = std::make_unique<MacroPaletteAnimation>(this);
}

void ThemedPaletteWindowController::MouseInsideBody()
{
    HUDPanel* shown = panel();
    if (!isIcon() || !shown)
        return;
    StopAnimation();
    shown->raise();
    StartAnimation(true);
    ResyncMatrixForExpansion();
    i_themedPaletteController->PrepareListForExpansion();
    // The window grows to the union of the icon and the list, still showing the icon, before the
    // clock of the steps starts.
    ResyncWindow(false);
    i_expansionAnimation->startAnimation();
}

void ThemedPaletteWindowController::ResyncMatrixForExpansion()
{
    if (!isIcon())
        QVAssertFailed("self.isIcon");
    std::vector<MacroPaletteItem> items;
    UpdateMacroItemList(items);
    i_cachedHasAnyEntires = !items.empty();
    i_matrixIsDirty = false;
    i_themedPaletteController->SetMacroPaletteItemList(items);
    i_originalFrame = panel()->frame();
    ResyncWindow(false);
}

void ThemedPaletteWindowController::MouseOutsideBackground()
{
    if (!isFullyExpanded() || !i_shouldShrink || !panel())
        return;
    StopAnimation();
    StartAnimation(false);
    i_expansionAnimation->startAnimation();
}

void ThemedPaletteWindowController::SetCurrentProgress(double progress)
{
    i_expansion = float(i_expanding ? progress : 1 - progress);
    ResyncWindow(false);
}

void ThemedPaletteWindowController::animationDidEnd(MacroPaletteAnimation* animation)
{
    if (animation != i_expansionAnimation.get())
        return;
    SetCurrentProgress(1);
    StopAnimation();
    NoteFrameForConfiguration();
    EnableTracking(true);
    SaveWindowPositionToPref();
    if (!i_shouldShrink && isIcon())
        MouseInsideBody();
}

// ---- Positions ----

bool ThemedPaletteWindowController::IsUsableSavedFrame(const QRectF& frame)
{
    for (const double value : {frame.x(), frame.y(), frame.width(), frame.height()})
        if (!std::isfinite(value) || std::fabs(value) > kLargestSavedValue)
            return false;
    return frame.width() >= 0 && frame.height() > 1;
}

void ThemedPaletteWindowController::SetWindowPositionFromPref(const QVPreferences::PreferenceID& id)
{
    HUDPanel* shown = panel();
    if (!shown)
        return;
    const QRectF saved = qvr::WindowPositionFromPref(id);
    if (IsUsableSavedFrame(saved))
        shown->setFrame(ScaleFrameToSize(saved, shown->frame().size()));
    qvr::MoveWindowOntoScreen(shown);
    i_originalFrameDirty = true;
    NoteFrameForConfiguration();
}

QRectF ThemedPaletteWindowController::bestScreenUsedRectForFrame(const QRectF& frame)
{
    const auto screen = qvr::qvr_bestOrMainScreenForFrame(frame);
    if (!screen)
        return ScreenInfo::ZeroScreenFrame();
    const QRectF full = qvr::ScreenFrame(*screen);
    const QRectF visible = qvr::ScreenVisibleFrame(*screen);
    // Without the menu bar's band at the top; a panel at the bottom still counts.
    return QRectF(full.x(), full.y(), full.width(), visible.y() + visible.height() - full.y());
}

QRectF ThemedPaletteWindowController::ScaleFrameInArea(const QRectF& frame, const QRectF& area, const QRectF& newArea,
                                                       const QSizeF& size)
{
    const float x = AnchoredOrigin(float(frame.x() - area.x()), float(area.x() + area.width() - frame.x() - frame.width()),
                                   float(newArea.x()), float(newArea.width()), float(size.width()));
    const float y = AnchoredOrigin(float(frame.y() - area.y()), float(area.y() + area.height() - frame.y() - frame.height()),
                                   float(newArea.y()), float(newArea.height()), float(size.height()));
    return QRectF(x, y, size.width(), size.height());
}

QRectF ThemedPaletteWindowController::ScaleFrameToSize(const QRectF& frame, const QSizeF& size)
{
    const QRectF area = bestScreenUsedRectForFrame(frame);
    return ScaleFrameInArea(frame, area, area, size);
}

// ---- Display reconfiguration ----

void ThemedPaletteWindowController::NoteFrameForConfiguration()
{
    if (gConfiguring)
        return;
    if (HUDPanel* shown = panel())
    {
        i_preConfigurationFrame = shown->frame();
        // An animation step's frame lies in its start frame's area; the end notes it afresh.
        i_preConfigurationScreenUsedRect = i_expansionAnimation && i_animationTarget
                                               ? i_animationTarget->area
                                               : bestScreenUsedRectForFrame(i_preConfigurationFrame);
    }
}

void ThemedPaletteWindowController::displayBeginConfiguration()
{
    const bool configuring = gConfiguring;
    gConfiguring = false;
    NoteFrameForConfiguration();
    gConfiguring = configuring;
}

void ThemedPaletteWindowController::displayEndConfiguration()
{
    HUDPanel* shown = panel();
    if (!shown)
        return;
    const QRectF frame = shown->frame();
    const QRectF area = bestScreenUsedRectForFrame(frame);
    if (frame.size() != i_preConfigurationFrame.size() || area == i_preConfigurationScreenUsedRect)
        return;
    shown->setFrame(ScaleFrameInArea(i_preConfigurationFrame, i_preConfigurationScreenUsedRect, area, frame.size()));
    i_originalFrameDirty = true;
}

void ThemedPaletteWindowController::DisplayBeginConfiguration()
{
    for (ThemedPaletteWindowController* palette : AllPalettes())
        palette->displayBeginConfiguration();
    gConfiguring = true;
}

void ThemedPaletteWindowController::DisplayEndConfiguration()
{
    const std::vector<ThemedPaletteWindowController*> palettes = AllPalettes();
    for (ThemedPaletteWindowController* palette : palettes)
        palette->displayEndConfiguration();
    gConfiguring = false;
    for (ThemedPaletteWindowController* palette : palettes)
        palette->NoteFrameForConfiguration();
}

void ThemedPaletteWindowController::Start()
{
    Finish();
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application)
        return;
    // After the change has happened, once the screens read anew.
    // The frames noted after the last move and resize are the ones from before the change.
    const auto later = [] {
        if (gConfiguring)
            return;
        gConfiguring = true;
        Platform::Clock::Get().After(0, &ThemedPaletteWindowController::DisplayEndConfiguration);
    };
    const auto watch = [later](QScreen* screen) {
        gScreenConnections.push_back(QObject::connect(screen, &QScreen::geometryChanged, later));
        gScreenConnections.push_back(QObject::connect(screen, &QScreen::availableGeometryChanged, later));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    gScreenConnections.push_back(QObject::connect(application, &QGuiApplication::screenAdded, [watch, later](QScreen* screen) {
        watch(screen);
        later();
    }));
    gScreenConnections.push_back(QObject::connect(application, &QGuiApplication::screenRemoved, later));
    gScreenConnections.push_back(QObject::connect(application, &QGuiApplication::primaryScreenChanged, later));
}

void ThemedPaletteWindowController::Finish()
{
    for (const QMetaObject::Connection& connection : gScreenConnections)
        QObject::disconnect(connection);
    gScreenConnections.clear();
}

// ---- Concealing ----

void ThemedPaletteWindowController::setConcealAll(bool conceal)
{
    if (conceal == gConcealAll)
        return;
    gConcealAll = conceal;
    gConcealUntilAppSwitchHandler.reset();
    refreshConcealAll();
}

void ThemedPaletteWindowController::setConcealAllUnillSwitch()
{
    if (!gConcealAll)
    {
        gConcealAll = true;
        refreshConcealAll();
    }
    if (!gConcealUntilAppSwitchHandler)
        gConcealUntilAppSwitchHandler = std::make_unique<ConcealUntilAppSwitchHandler>();
}

bool ThemedPaletteWindowController::isConcealAll()
{
    return gConcealAll;
}

void ThemedPaletteWindowController::refreshConcealAll()
{
    for (ThemedPaletteWindowController* palette : AllPalettes())
        palette->ShowHide();
}

// ---- Content, events and closing ----

void ThemedPaletteWindowController::UpdateMarkedIcons()
{
    if (i_themedPaletteController)
        i_themedPaletteController->UpdateMarkedIcons();
}

QVResult<void> ThemedPaletteWindowController::FireMacroByIndex(int64_t index, uint64_t modifiers, bool edit)
{
    if (!i_themedPaletteController)
        return QVFailure(QStringLiteral("The palette has no content"));
    return i_themedPaletteController->FireMacroByIndex(index, modifiers, edit);
}

bool ThemedPaletteWindowController::eventFilter(QObject* watched, QEvent* event)
{
    HUDPanel* shown = panel();
    if (watched == mContentView && i_enableTracking)
    {
        switch (event->type())
        {
        case QEvent::Enter:
        {
            mInsideBackground = true;
            const QPointF at = static_cast<QEnterEvent*>(event)->position();
            BodyTrackingMoved(QPointF(at.x(), mContentView->height() - at.y()));
            break;
        }
        case QEvent::MouseMove:
        {
            const QPointF at = static_cast<QMouseEvent*>(event)->position();
            BodyTrackingMoved(QPointF(at.x(), mContentView->height() - at.y()));
            break;
        }
        case QEvent::Leave:
            if (i_backgroundTrackingArea && mInsideBackground)
            {
                mInsideBackground = false;
                mInsideBody = false;
                MouseOutsideBackground();
            }
            break;
        default:
            break;
        }
    }
    else if (shown && watched == shown)
    {
        switch (event->type())
        {
        case QEvent::Move:
        {
            // One reading of the screens for the frame and its screen's area.
            ScreenInfo::ScopedScreenSnapshot screens;
            // Our own steps move it too; the end of the animation saves the place once.
            if (shown->isVisible() && !i_expansionAnimation)
            {
                i_originalFrameDirty = true;
                SaveWindowPositionToPref();
            }
            NoteFrameForConfiguration();
            break;
        }
        case QEvent::Resize:
        {
            ScreenInfo::ScopedScreenSnapshot screens;
            RedoTracking();
            NoteFrameForConfiguration();
            break;
        }
        case QEvent::Close:
            windowWillClose();
            break;
        default:
            break;
        }
    }
    return QVWindowController::eventFilter(watched, event);
}

void ThemedPaletteWindowController::windowWillClose()
{
    if (mClosed)
        return;
    mClosed = true;
    EnableTracking(false);
    StopAnimation();
    HUDPanel* shown = panel();
    if (shown && shown->isVisible())
        SaveWindowPositionToPref();
    if (ForceKey().value_or(false))
        EngineWindowHandling::RemoveAndResetFrontWindow(shown);
    else
        EngineWindowHandling::JustRemove(shown);
    qvr::removeWindowController(this);
}

#include "Themed/SwitcherPanelController.h"

#include <cmath>

#include <QKeyEvent>
#include <QScreen>

#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/EngineWindowKind.h"
#include "MFramework/ScreenInfo.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/HotKeyRegistrar.h"
#include "Themed/HUDPanel.h"
#include "Utility/Keyboard/Modifiers.h"

namespace
{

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

} // namespace

SwitcherKeyEvent SwitcherKeyEventFromQt(const QKeyEvent& event)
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

std::optional<uint32_t> SwitcherModifiersAfter(const QKeyEvent& event, bool pressed)
{
    if (!IsModifierKey(event.key()))
        return std::nullopt;
    const uint32_t key = CarbonForModifierKey(event.key());
    const uint32_t others = CarbonFromQt(event.modifiers());
    return pressed ? others | key : others & ~key;
}

// ---- Opening and closing

SwitcherPanelController::SwitcherPanelController(QString name) : mName(std::move(name)) {}

SwitcherPanelController::~SwitcherPanelController()
{
    // Whatever path led here, the keyboard goes back.
    ReleaseGrab();
    if (QVWindow* shown = window())
        shown->removeEventFilter(this);
}

SwitcherPanelController* SwitcherPanelController::CurrentOf(const QMetaObject& metaObject)
{
    // A panel that is fading out still counts until it has closed, but a new opening replaces
    // it: only the newest open one answers.
    SwitcherPanelController* found = nullptr;
    for (QVWindowController* controller : qvr::windowControllersWithClass(metaObject))
    {
        auto* panel = static_cast<SwitcherPanelController*>(controller);
        if (!panel->mClosed && !panel->IsClosing())
            found = panel;
    }
    return found;
}

void SwitcherPanelController::CloseAllNowOf(const QMetaObject& metaObject)
{
    for (QVWindowController* controller : qvr::windowControllersWithClass(metaObject))
        if (QVWindow* shown = controller->window())
            shown->close();
}

HUDPanel* SwitcherPanelController::hudPanel() const
{
    return qobject_cast<HUDPanel*>(window());
}

bool SwitcherPanelController::IsClosing() const
{
    const HUDPanel* panel = hudPanel();
    return mClosed || !panel || panel->IsClosing();
}

void SwitcherPanelController::PreparePanel()
{
    HUDPanel* panel = hudPanel();
    panel->setController(this, this);
    mBackground->setController(this, this);
    // Clear round corners need a compositing manager; without one the panel is square and opaque.
    const bool translucent = EngineWindowKind::TranslucencyShows();
    panel->SetDrawnTranslucent(translucent);
    mBackground->setSquareCorners(!translucent);
    panel->setWindowTitle(QString(panel->windowTitle()).replace(QStringLiteral("%@"), QStringLiteral("Quavrel")));
}

void SwitcherPanelController::SetupWindowLocation(bool underMouse)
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
    if (underMouse && mouse && !screens.empty())
    {
        // The desktop is top-down from the zero screen's top; windows are bottom-up.
        const QRectF zero = screens.front().screen.frame;
        centre = QPointF(mouse->x(), zero.height() - mouse->y());
    }
    mDisplayCenter = QPointF(std::round(centre.x()), std::round(centre.y()));
}

void SwitcherPanelController::ShowPanel()
{
    HUDPanel* panel = hudPanel();
    panel->installEventFilter(this);
    panel->makeKeyAndOrderFront(nullptr);
    qvr::addWindowController(this);
    StartKeyboard();
}

void SwitcherPanelController::CloseWindow()
{
    EndKeyboard();
    if (HUDPanel* panel = hudPanel())
        panel->CloseWindow();
}

void SwitcherPanelController::windowWillClose()
{
    if (mClosed)
        return;
    mClosed = true;
    if (mBackground)
        mBackground->setController(nullptr, nullptr);
    EndKeyboard();
    WindowWillClose();
    if (HUDPanel* panel = hudPanel())
    {
        panel->setController(nullptr, nullptr);
        EngineWindowHandling::RemoveAndResetFrontWindow(panel);
    }
    QPointer<SwitcherPanelController> self(this);
    // Removing deletes it: not while its window is still in its close event.
    Platform::Clock::Get().After(0, [self] {
        if (self)
            qvr::removeWindowController(self);
    });
}

// ---- Keys

std::optional<bool> SwitcherPanelController::GotKeyDown(const QKeyEvent& event)
{
    // With the keyboard grabbed, keys come only from the grab.
    if (mGrab)
        return true;
    if (const std::optional<uint32_t> held = SwitcherModifiersAfter(event, true))
    {
        mFocusModifiers = *held;
        flagsChanged(mFocusModifiers);
        return true;
    }
    return performKeyEquivalent(SwitcherKeyEventFromQt(event));
}

bool SwitcherPanelController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window())
    {
        if (event->type() == QEvent::Close)
            windowWillClose();
        else if (event->type() == QEvent::KeyRelease && !mGrab)
        {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (const std::optional<uint32_t> held = SwitcherModifiersAfter(*key, false); held && !key->isAutoRepeat())
            {
                mFocusModifiers = *held;
                flagsChanged(mFocusModifiers);
                return true;
            }
        }
    }
    return QVWindowController::eventFilter(watched, event);
}

// ---- The keyboard

void SwitcherPanelController::StartKeyboard()
{
    if (!Platform::HotKeyRegistrar::Current().CanGrabKeyboard())
        return;
    if (QVResult<void> taken = TakeKeyboard(); !taken)
        QVLog("always", "The %@ could not take the keyboard (%@); it reads keys from its window", mName,
              taken.error());
}

QVResult<void> SwitcherPanelController::TakeKeyboard()
{
    QPointer<SwitcherPanelController> self(this);
    QVResult<std::unique_ptr<Platform::KeyboardGrab>> grab = Platform::HotKeyRegistrar::Current().GrabKeyboard(
        [self](const Platform::GrabbedKey& key)
        {
            if (self)
                self->HandleGrabbedKey(key);
        });
    if (!grab)
        return QVFailure(grab.error());
    mGrab = std::move(*grab);
    if (HUDPanel* panel = hudPanel())
        panel->setKeyboardGrabbed(true);
    return {};
}

void SwitcherPanelController::EndKeyboard()
{
    ReleaseGrab();
}

void SwitcherPanelController::ReleaseGrab()
{
    if (!mGrab)
        return;
    mGrab.reset();
    if (HUDPanel* panel = hudPanel())
        panel->setKeyboardGrabbed(false);
}

void SwitcherPanelController::HandleGrabbedKey(const Platform::GrabbedKey& key)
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

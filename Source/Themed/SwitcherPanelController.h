// What the engine's switcher panels (the application switcher, the window switcher, the
// application launcher) share: one open at a time, an opening of the same action that steps
// the open one on, the panel built from its layout file, keys from the hot-key registrar's
// keyboard grab while it lives (else from the panel's focus), and the grab's end with the panel
// on every path out. Each switcher keeps only what it lists and what its keys do.
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QApplication>
#include <QPointer>
#include <QString>

#include "Actions/Executor/HEngineWindows.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowController.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/QVResult.h"
#include "Themed/HUDContent.h"
#include "Themed/HUDPanelController.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

class HUDDrawing;
class HUDPanel;
namespace Platform
{
class KeyboardGrab;
struct GrabbedKey;
} // namespace Platform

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

// A key from the panel's focus as the switchers read it: function keys as their private-use
// characters, letters lower case without Shift.
SwitcherKeyEvent SwitcherKeyEventFromQt(const QKeyEvent& event);
// The Carbon modifiers held after a modifier key went down or up; nullopt for any other key.
std::optional<uint32_t> SwitcherModifiersAfter(const QKeyEvent& event, bool pressed);

class SwitcherPanelController : public QVWindowController, public HUDPanelController, public HUDDrawingController
{
    Q_OBJECT
    Q_PROPERTY(HUDContent* mBackground READ background WRITE setBackground)
public:
    ~SwitcherPanelController() override;

    // The open panel of the same action was triggered again.
    virtual void TriggerFired() = 0;
    // Always true: the switcher consumes every key while open.
    virtual bool performKeyEquivalent(const SwitcherKeyEvent& event) = 0;
    virtual void flagsChanged(uint32_t carbonModifiers) = 0;

    const QString& actionUID() const { return mActionUID; }
    HUDPanel* hudPanel() const;
    bool HoldsKeyboardGrab() const { return mGrab != nullptr; }
    // Fades the panel out without committing anything.
    void CloseWindow();

    // ---- HUDPanelController, HUDDrawingController
    std::optional<bool> ForceKey() const override { return true; }
    std::optional<bool> TransparentWindow() const override { return true; }
    std::optional<bool> GotKeyDown(const QKeyEvent& event) override;
    std::shared_ptr<HUDDrawing> drawing() override { return mDrawing; }

    HUDContent* background() const { return mBackground; }
    void setBackground(HUDContent* view) { mBackground = view; }

protected:
    // `name` names the panel in the log and in the failure ("window switcher"); each switcher
    // gives it as its static PanelName().
    explicit SwitcherPanelController(QString name);

    // The action ran: the open panel of the same action steps on (false); otherwise the open
    // one fades and a new one opens (true). Fails where no window can be shown.
    template <class Controller, class Action>
    static QVResult<bool> TriggerFired(const Action& action, const QString& actionUUID, uint32_t modifiers,
                                       const QString& layout);
    // The newest panel of this class that is neither closed nor fading out.
    template <class Controller>
    static Controller* Current()
    {
        return static_cast<Controller*>(CurrentOf(Controller::staticMetaObject));
    }
    // Ends every open panel of this class at once (engine quit).
    static void CloseAllNowOf(const QMetaObject& metaObject);

    // Whether the layout gave every outlet the panel needs.
    virtual bool HasOutlets() const = 0;
    // What the switcher lets go of as its window closes, after the keyboard has gone back.
    virtual void WindowWillClose() {}

    bool IsClosing() const;
    bool Closed() const { return mClosed; }
    // Sets the panel up for its own drawing (clear where a compositing manager shows it) and
    // names it.
    void PreparePanel();
    // The visible frame of the screen under the mouse (else the first), inset a little, and
    // the panel's centre: seven tenths up that frame, or at the mouse.
    void SetupWindowLocation(bool underMouse);
    // Shows the panel, registers it and takes the keyboard.
    void ShowPanel();
    // Takes the keyboard when the registrar can grab it; a refusal is logged and leaves the
    // panel reading keys from its focus.
    virtual void StartKeyboard();
    // One try at the grab; the refusal is returned.
    QVResult<void> TakeKeyboard();
    // Gives the keyboard back; the switchers call it before anything is brought forward.
    virtual void EndKeyboard();
    // Where the grab ends, for a switcher that keeps more of its own on the keyboard.
    void ReleaseGrab();

    QString mActionUID;
    QRectF mDisplayAvailableRect;
    QPointF mDisplayCenter;
    std::shared_ptr<HUDDrawing> mDrawing;
    QPointer<HUDContent> mBackground;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static SwitcherPanelController* CurrentOf(const QMetaObject& metaObject);
    void HandleGrabbedKey(const Platform::GrabbedKey& key);
    void windowWillClose();

    QString mName;
    std::unique_ptr<Platform::KeyboardGrab> mGrab;
    uint32_t mFocusModifiers = 0;
    bool mClosed = false;
};

template <class Controller, class Action>
QVResult<bool> SwitcherPanelController::TriggerFired(const Action& action, const QString& actionUUID,
                                                     uint32_t modifiers, const QString& layout)
{
    QVAssertMainThread();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return QVFailure(EngineWindowNotAvailable(Controller::PanelName()));
    Controller* open = Current<Controller>();
    if (open && open->actionUID() == actionUUID)
    {
        open->TriggerFired();
        return false;
    }
    if (open)
        open->CloseWindow();
    auto* controller = new Controller;
    const SwitcherPanelController* panel = controller;
    if (!qvr::qvr_cachedNibNamed(layout, controller) || !panel->hudPanel() || !panel->mBackground ||
        !panel->HasOutlets())
    {
        QVLog("always", "The %@ could not be built", Controller::PanelName());
        delete controller;
        return QVFailure(EngineWindowNotAvailable(Controller::PanelName()));
    }
    controller->SetupWithAction(action, actionUUID, modifiers);
    return true;
}

// The panel of the engine's heads-up windows (switchers, launcher, palettes, the conflict
// palette, the toggle display, large text): it takes the keyboard only when its controller
// says it must, closes itself when it loses the keyboard if asked to, and fades out over a set
// period before it closes. Its timers run on Platform::Clock. Main thread only.
#pragma once

#include <memory>

#include "HIFramework/QVWindow.h"

class HUDPanelController;
namespace Platform
{
class ClockTimer;
}

class HUDPanelBase : public QVWindow
{
    Q_OBJECT
public:
    explicit HUDPanelBase(const QRectF& frame = QRectF(100, 100, 400, 300), QWidget* parent = nullptr);
    ~HUDPanelBase() override;

    // The window's controller, which the panel does not own; null when it has gone.
    HUDPanelController* controller() const;
    // `owner` is the QObject that is the controller, so the panel notices when it goes.
    void setController(HUDPanelController* controller, QObject* owner);

    bool ForceKey() const;
    bool TransparentWindow() const;
    bool canBecomeKeyWindow() const { return ForceKey(); }
    bool canBecomeMainWindow() const { return ForceKey(); }

    // Floating at level 3; clear when transparent; keeps the keyboard away unless ForceKey.
    Q_INVOKABLE void awakeFromNib();
    // The floating level the panel asked for last (EngineWindowKind's levels).
    int level() const { return mLevel; }
    void setLevel(int level);
    // A clear panel whose own drawing shows what lies under it (`translucent`), or one drawn
    // opaque over black, as an X server without a compositing manager shows a clear window
    // anyway. A change on a hidden panel whose native window exists drops that window, so the
    // next showing makes one of the right depth.
    void SetDrawnTranslucent(bool translucent);

    // Brings the engine forward over other programs only when ForceKey, shows the panel, and
    // then registers it with the engine's window handling so the keyboard goes back after.
    Q_INVOKABLE void makeKeyAndOrderFront(QObject* sender);

    void setCloseOnResignKey(bool close) { mCloseOnResignKey = close; }
    // While a keyboard grab of ours holds the keyboard, the focus changes it causes (the panel
    // losing focus as the grab starts, getting it back as it ends) are not the user's: they
    // never resign key.
    void setKeyboardGrabbed(bool grabbed) { mKeyboardGrabbed = grabbed; }
    bool keyboardGrabbed() const { return mKeyboardGrabbed; }
    double fadeOutPeriod() const { return mFadeOutPeriod; }
    void setFadeOutPeriod(double seconds) { mFadeOutPeriod = seconds; }
    bool IsClosing() const { return mClosing; }
    double StartClosingAt() const { return mStartClosingAt; }

    // Begins the fade's clock (again, if it had begun) without starting the fade.
    void StartClosingWindow();
    // Sets the alpha for the time since the fade began; true when it has reached 0.
    bool SetCloseFade();
    // Fades out over the fade-out period, timed from StartClosingWindow if that came first.
    void CloseWindow();
    // Closes on the next turn of the main loop, with no fade.
    void CloseWindowNow();
    Q_INVOKABLE void SafelyCloseWindowNow(QObject* ignored);
    // Stops the fade and closes the window.
    void close();

protected:
    // Whether the window manager's frame stays around the panel.
    virtual bool IsFramed() const { return false; }
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ResignKeyWindow();
    void FadeOut();
    void StopFadeTimer();

    QPointer<QObject> mControllerOwner;
    HUDPanelController* mController = nullptr;
    bool mClosing = false;
    double mStartClosingAt = 0;
    std::unique_ptr<Platform::ClockTimer> mFadeOutTimer;
    bool mCloseOnResignKey = false;
    bool mKeyboardGrabbed = false;
    double mFadeOutPeriod = 0.2;
    int mLevel = 0;
};

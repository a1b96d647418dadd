// The screen rectangle picker: one override-redirect overlay per distinct screen frame, each
// showing the picture of its screen taken at start (without a compositing manager a
// translucent window would show black) with the selection drawn over it; with a compositing
// manager the overlay is a clear ARGB window over the live screen instead. The first overlay
// holds an active pointer grab, so every press, release and motion reaches the picker and no
// other client, and an active keyboard grab for Escape, with the engine's own Escape hot keys
// disabled meanwhile. The grabs are released whenever the picker ends: a release of the
// button, Escape, Kill, a newer picker, or destruction.
//
// At most one picker is active; callbacks of an ended one do nothing. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QCursor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include "Actions/Executor/HEngineWindows.h"
#include "Platform/Clock.h"

class QVPromptForRectController;

// One overlay: the screen's picture and the selection over it.
class QVPromptForRectWindow : public QWidget
{
    Q_OBJECT
public:
    QVPromptForRectWindow(QVPromptForRectController* controller, const QRect& screenFrame, const QImage& picture);
    // The selection from the root's corner, top-down, normalised; empty for none.
    void setSelectionScreenRect(const QRectF& rect);
    const QRectF& selection() const { return mSelection; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointer<QVPromptForRectController> mController;
    QRect mScreenFrame;
    QImage mPicture;
    QRectF mSelection;
};

class QVPromptForRectController : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        bool closed = false;
        bool good = false;
        QRectF resultRect;
        QPointer<QVPromptForRectController> controller;
    };

    // Ends any active picker, covers every screen and takes the pointer and the keyboard.
    static QVPromptForRectController* newPromptForRect(bool wantRect);
    // The same, and `report` hears once how it ended (confirmed, and the global rectangle),
    // whatever ended it.
    using Report = std::function<void(bool good, const QRectF& rect)>;
    static QVPromptForRectController* newPromptForRect(bool wantRect, Report report);
    ~QVPromptForRectController() override;

    bool IsComplete() const { return mClosed; }
    bool good() const { return mGood; }
    // From the root's corner; the handle's is global.
    const QRectF& resultRect() const { return mResultRect; }
    void Kill();
    void ActionDestroyed() { Kill(); }
    std::unique_ptr<HPromptForRectController> NewHandle();

    // Positions from the root's corner, top-down, rounded down; the outcome is global (from the
    // main screen's corner).
    void handleMouseDown(QPointF p);
    void handleMouseMoved(QPointF p);
    void handleMouseUp(QPointF p);

    bool holdsPointer() const { return mPointerGrabbed; }
    bool holdsKeyboard() const { return mKeyboardGrabbed; }
    const std::vector<QPointer<QVPromptForRectWindow>>& windows() const { return mWindows; }
    // True from the start until the pointer first moves or the 50th initial pass.
    bool cursorHidden() const { return mCursorHidden; }
    static QVPromptForRectController* active();

    // The cursor's 64 × 64 picture: a crosshair in a circle, and the two numbers beside it
    // (on the left near the right edge of `screen`, above near its bottom edge).
    static QImage CursorImage(long long a, long long b, QPointF p, const QRectF& screen);
    // "1,234" and "-56": a comma before the last three digits from 1000 on.
    static QString CursorNumber(long long value);

private:
    explicit QVPromptForRectController(bool wantRect);
    void Setup();
    void Update(QPointF p);
    void TakeGrabs();
    void ReportGrabs();
    void setInitialCursor();
    void NoteMoved();
    void ApplyCursor(const QCursor& cursor);

    bool mWantRect = true;
    bool mClosed = false;
    bool mGood = false;
    bool mGotMouseDown = false;
    bool mPointerGrabbed = false;
    bool mKeyboardGrabbed = false;
    bool mComposited = false;
    int64_t mHotKeyToken = 0;
    bool mHotKeysDisabled = false;
    QRectF mResultRect;
    QRectF mCurrentScreenRect;
    std::unique_ptr<Platform::ClockTimer> mGrabTimer;
    int mGrabPasses = 0;
    // The drawn cursor stays hidden until the pointer moves, or until the initial passes run out.
    bool mMoved = false;
    bool mCursorHidden = true;
    int mNotMoveCount = 0;
    std::unique_ptr<Platform::ClockTimer> mInitialCursorTimer;
    std::vector<QPointer<QVPromptForRectWindow>> mWindows;
    std::shared_ptr<Outcome> mOutcome;
    Report mReport;
};

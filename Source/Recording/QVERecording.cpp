#include "Recording/QVERecording.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Actions/ControlFlow/APause.h"
#include "Actions/Framework/HBaseAction.h"
#include "Actions/InterfaceControl/AActivateApplication.h"
#include "Actions/InterfaceControl/AMouseMoveAndClick.h"
#include "Actions/InterfaceControl/AQuitSpecificApplication.h"
#include "Actions/InterfaceControl/AManipulateWindow.h"
#include "Actions/InterfaceControl/AScrollWheelEvent.h"
#include "Actions/InterfaceControl/ASelectMenuItem.h"
#include "Actions/InterfaceControl/ASimulateKeystroke.h"
#include "Defines/QVPreferences.h"
#include "Defines/SoundEffects.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/XApplicationIdentifier.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXMenuItemElement.h"
#include "Platform/Accessibility.h"
#include "Platform/Clock.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/SystemInfo.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

const QString kStartRecording = QStringLiteral("QV_StartRecording");
const QString kStopRecording = QStringLiteral("QV_StopRecording");
constexpr uint32_t kOptionKey = 0x0800;
constexpr double kWindowSampleSeconds = 0.2;

std::unique_ptr<QVERecordingObserverObject> gQVERecordingObserverObject;

struct RecordingState
{
    std::unique_ptr<QVERecordingWindowController> window;
    std::unique_ptr<QVERecordInputEvents> inputEvents;
    std::unique_ptr<QVERecordApplicationEvents> applicationEvents;
    std::unique_ptr<QVERecordAXEvents> axEvents;
    double lastEventTime = 0;
    double pauseEventTime = 0;
    QVERecording::WindowFactory factory;
};

RecordingState& State()
{
    static RecordingState state;
    return state;
}

double Now()
{
    return Platform::Clock::Get().EventTime();
}

bool OnRecordingWindow(const Platform::GlobalInputEvent& event)
{
    const QVERecordingWindowController* window = QVERecording::WindowController();
    return window && window->CoversScreenPoint(QPointF(event.x, event.y));
}

void Record(const HBaseAction& action)
{
    if (QVERecording::IsRecording())
        QVERecording::PostAction(action);
}

void PostActionPlist(const HBaseAction& action)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_RecordedAction"),
                                          QVariantMap{{QStringLiteral("Action"), action.CopyToPropertyList()}}, true);
}

// A password typed while recording must not end up in a macro in the clear.
bool FocusIsSecureTextField()
{
    const auto application = XRunningApplicationsList::GetApplication(1);
    if (!application)
        return false;
    const auto focused = XAXApplicationElement(*application).CopyAttributeValueAsElement(QStringLiteral("AXFocusedUIElement"));
    return focused && XAXUIElement(*focused).GetAttributeValueAsString(QStringLiteral("AXSubrole")) ==
                          QLatin1String("AXSecureTextField");
}

QString Rounded(double value)
{
    return QString::number(static_cast<qint64>(std::lround(value)));
}

} // namespace

// ---- observer

QVERecordingObserverObject::QVERecordingObserverObject()
{
    AddObserver(kStartRecording);
    AddObserver(kStopRecording);
}

QVERecordingObserverObject::~QVERecordingObserverObject()
{
    RemoveEveryObserver();
}

void QVERecordingObserverObject::NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo)
{
    if (name == kStartRecording)
    {
        if (mCount == 0)
        {
            const bool countDown =
                userInfo ? PlistBool(userInfo->value(QStringLiteral("CountDown"))).value_or(false) : false;
            QVERecording::Start(countDown);
        }
        ++mCount;
    }
    else if (name == kStopRecording)
    {
        if (mCount > 0 && --mCount == 0)
            QVERecording::Stop();
    }
}

void QVERecordingObserver::Start()
{
    QVAssertText(!gQVERecordingObserverObject, "!gQVERecordingObserverObject");
    if (!gQVERecordingObserverObject)
        gQVERecordingObserverObject = std::make_unique<QVERecordingObserverObject>();
}

void QVERecordingObserver::Stop()
{
    gQVERecordingObserverObject.reset();
    QVERecording::Stop();
}

int QVERecordingObserver::RecorderCount()
{
    return gQVERecordingObserverObject ? gQVERecordingObserverObject->RecorderCount() : 0;
}

// ---- window controller

QVERecordingWindowController::QVERecordingWindowController() = default;

QVERecordingWindowController::~QVERecordingWindowController() = default;

void QVERecordingWindowController::showRecordingWindow(bool countDown)
{
    i_highlightCountdown = 0;
    i_countDown = 0;
    QVariant stored;
    QVPreferences::Copy({QString::fromLatin1(QVPreferences::kEngineDomain), QStringLiteral("RecordingCountDown")}, &stored);
    const int64_t seconds = stored.isValid() ? PlistUnsigned32(stored).value_or(4) : 4;
    if (countDown && seconds > 0)
    {
        i_countDown = seconds;
        ShowCount(i_countDown);
        // Nothing is recorded during the count-down.
        mPaused = true;
        ShowPauseButton(true);
        i_countDownTimer = Platform::Clock::Get().CreateMainTimer([this] { updateCountDown(); });
        i_countDownTimer->Arm(1.0, 1.0);
        playTick(false);
    }
    else
        finishCountDown(true);
    setRecordingColor();
    i_recordingColorTimer = Platform::Clock::Get().CreateMainTimer([this] { setRecordingColor(); });
    i_recordingColorTimer->Arm(0.05, 0.05);
    OrderFront();
}

void QVERecordingWindowController::closeRecordingWindow()
{
    i_countDownTimer.reset();
    i_recordingColorTimer.reset();
    CloseWindow();
}

void QVERecordingWindowController::updateCountDown()
{
    const int64_t previous = i_countDown--;
    if (previous < 2)
    {
        playTick(true);
        finishCountDown(true);
    }
    else
    {
        playTick(false);
        ShowCount(i_countDown);
    }
}

void QVERecordingWindowController::finishCountDown(bool unpause)
{
    i_countDown = 0;
    i_highlightCountdown = 0;
    i_countDownTimer.reset();
    ShowCountDownFinished();
    if (unpause)
    {
        mPaused = false;
        ShowPauseButton(false);
    }
}

void QVERecordingWindowController::setRecordingColor()
{
    mShowsRecordingColor = !mPaused || i_highlightCountdown > 0;
    ShowColor(mShowsRecordingColor);
    if (i_highlightCountdown > 0)
        --i_highlightCountdown;
}

void QVERecordingWindowController::playTick(bool final)
{
    // A tick flashes the window for three colour ticks.
    i_highlightCountdown = 3;
    Tick(final);
}

void QVERecordingWindowController::Tick(bool final)
{
    RecordingUtils::PlayTick(final, false);
}

void QVERecordingWindowController::pauseRecording(bool on)
{
    finishCountDown(false);
    mPaused = on;
    ShowPauseButton(on);
    setRecordingColor();
    QVERecording::PauseChanged(on);
}

void QVERecordingWindowController::addPauseToRecording(uint32_t modifiers)
{
    if (i_isRealTime)
    {
        i_isRealTime = false;
        ShowRealTimeButton(false);
        QVERecording::RealTimeChanged(false);
    }
    else if (modifiers != kOptionKey)
        QVERecording::PostPause(0.25);
    else
    {
        i_isRealTime = true;
        ShowRealTimeButton(true);
        QVERecording::RealTimeChanged(true);
    }
}

void QVERecordingWindowController::stopStartRecording()
{
    if (IsCountingDown())
        finishCountDown(true);
    else
        XNotificationCenter::PostNotification(QStringLiteral("QV_StopAllRecording"), std::nullopt, true);
}

// ---- front window details

FrontWindowDetails FrontWindowDetails::Take()
{
    FrontWindowDetails details;
    details.application = XRunningApplicationsList::GetApplication(1);
    if (details.application)
    {
        details.window = XAXApplicationElement(*details.application).GetMainWindow();
        QPointF position;
        QSizeF size;
        if (details.window && details.window.GetPosition(position) && details.window.GetSize(size))
        {
            details.position = position;
            details.size = size;
        }
        else
            // Never the same window as another sample: no move, resize or relative click.
            details.window = XAXWindowElement();
    }
    details.haveFrontWindowRect = AMouseMoveAndClick::GetFrontWindowRect(details.frontWindowRect);
    return details;
}

bool FrontWindowDetails::SameWindow(const FrontWindowDetails& other) const
{
    return application && other.application && *application == *other.application && window && other.window &&
           window.IsEqual(other.window.Element());
}

// ---- input events

QVERecordInputEvents::QVERecordInputEvents() : XEventLoopTimer(kWindowSampleSeconds, kWindowSampleSeconds)
{
    mLastGoodClickTime = Now() - 99;
    mLatestSample = FrontWindowDetails::Take();
    mPreviousSample = mLatestSample;
    // Clicks are recorded where they happen, so the stream must not gather the pointer's events.
    mListener = Platform::GlobalInputStream::AddListener(
        [this](const Platform::GlobalInputEvent& event) { HandleEvent(event); }, true);
}

QVERecordInputEvents::~QVERecordInputEvents()
{
    Platform::GlobalInputStream::RemoveListener(mListener);
}

void QVERecordInputEvents::HandleEvent(const Platform::GlobalInputEvent& event)
{
    using Kind = Platform::GlobalInputEvent::Kind;
    switch (event.kind)
    {
    case Kind::KeyDown:
    case Kind::KeyRepeat:
    {
        if (!QVERecording::IsRecording() || QVERecording::WindowController()->isPaused())
            break;
        if (FocusIsSecureTextField())
        {
            static bool said = false;
            if (!std::exchange(said, true))
                QVLog("always", "Keys typed into a password field are not recorded");
            break;
        }
        ASimulateKeystroke keystroke;
        keystroke.SetSimulateKeystroke(event.modifiers, static_cast<uint16_t>(event.keyCode));
        Record(keystroke);
        break;
    }
    case Kind::ScrollWheel:
    {
        if (event.wheelDelta == 0 || OnRecordingWindow(event))
            break;
        AScrollWheelEvent wheel;
        wheel.SetAmount(QString::number(std::abs(static_cast<int64_t>(event.wheelDelta))));
        if (event.wheelAxis == 1)
            wheel.SetDirection(event.wheelDelta >= 1 ? ScrollWheelDirection::Up : ScrollWheelDirection::Down);
        else if (event.wheelAxis == 0)
            wheel.SetDirection(event.wheelDelta >= 1 ? ScrollWheelDirection::Left : ScrollWheelDirection::Right);
        else
            QVAssertText(false, "Unknown scroll wheel axis");
        Record(wheel);
        break;
    }
    case Kind::MouseDown:
        MouseDown(event);
        break;
    case Kind::MouseUp:
        MouseUp(event);
        break;
    default:
        break;
    }
}

int QVERecordInputEvents::NextClickCount(const Platform::GlobalInputEvent& event)
{
    const double now = Now();
    const QPointF location(event.x, event.y);
    const bool continues = event.button == mLastPressButton &&
                           now - mLastPressTime <= Platform::SystemInfo::Current().DoubleClickInterval() &&
                           std::abs(location.x() - mLastPressLocation.x()) <= 4 &&
                           std::abs(location.y() - mLastPressLocation.y()) <= 4;
    mLastPressCount = continues ? mLastPressCount + 1 : 1;
    mLastPressButton = event.button;
    mLastPressTime = now;
    mLastPressLocation = location;
    return mLastPressCount;
}

void QVERecordInputEvents::MouseDown(const Platform::GlobalInputEvent& event)
{
    mPressOnRecordingWindow = OnRecordingWindow(event);
    if (mPressOnRecordingWindow)
        return;
    mMouseDownSeen = true;
    mMouseDownLocation = QPointF(event.x, event.y);
    mMouseDownClickCount = NextClickCount(event);
    mAtMouseDown = FrontWindowDetails::Take();
    mSavedSample = mPreviousSample;
}

void QVERecordInputEvents::MouseUp(const Platform::GlobalInputEvent& event)
{
    if (std::exchange(mPressOnRecordingWindow, false))
        return;
    const QPointF location(event.x, event.y);
    QVAssert(event.button != 0);
    const int button = event.button != 0 ? static_cast<int>(event.button) : 1;
    const int clickCount = std::min(mMouseDownClickCount > 0 ? mMouseDownClickCount : 1, 3);
    const FrontWindowDetails atMouseUp = FrontWindowDetails::Take();
    if (mMouseDownSeen)
    {
        const auto inside = [this](const QPointF& p)
        {
            const QPointF& o = mAtMouseDown.position;
            const QSizeF& s = mAtMouseDown.size;
            return o.x() <= p.x() && p.x() < o.x() + s.width() && o.y() <= p.y() && p.y() < o.y() + s.height();
        };
        const bool relative =
            mAtMouseDown.SameWindow(atMouseUp) && mSavedSample.SameWindow(mAtMouseDown) &&
            inside(mMouseDownLocation) && inside(location) && mAtMouseDown.haveFrontWindowRect &&
            atMouseUp.haveFrontWindowRect &&
            std::lround(mAtMouseDown.frontWindowRect.x()) == std::lround(atMouseUp.frontWindowRect.x()) &&
            std::lround(mAtMouseDown.frontWindowRect.y()) == std::lround(atMouseUp.frontWindowRect.y());
        auto click = AMouseMoveAndClick::CreateRecordedClick(button, clickCount, mMouseDownLocation, location, relative,
                                                             event.modifiers);
        Record(*click);
        mLastGoodClickTime = Now();
    }
    else
    {
        QVLog("always", "Missing Mouse Down Details");
        if (Now() - mLastGoodClickTime > 0.2)
        {
            auto click = AMouseMoveAndClick::CreateRecordedClick(button, 1, location, location, false, event.modifiers);
            Record(*click);
        }
    }
    mAtMouseDown.window = XAXWindowElement();
    mMouseDownSeen = false;
}

void QVERecordInputEvents::HandleTimerEvent()
{
    mPreviousSample = mLatestSample;
    mLatestSample = FrontWindowDetails::Take();
    if (!mLatestSample.SameWindow(mPreviousSample))
        return;
    const QPointF& was = mPreviousSample.position;
    const QPointF& now = mLatestSample.position;
    if (std::lround(was.x()) != std::lround(now.x()) || std::lround(was.y()) != std::lround(now.y()))
    {
        AManipulateWindow move;
        move.SetAction(kManipulateWindowMoveWindowTo);
        move.SetHorizontal(Rounded(now.x()));
        move.SetVertical(Rounded(now.y()));
        Record(move);
    }
    const QSizeF& wasSize = mPreviousSample.size;
    const QSizeF& size = mLatestSample.size;
    if (std::lround(wasSize.width()) != std::lround(size.width()) ||
        std::lround(wasSize.height()) != std::lround(size.height()))
    {
        AManipulateWindow resize;
        resize.SetAction(kManipulateWindowResizeWindowTo);
        resize.SetHorizontal(Rounded(size.width()));
        resize.SetVertical(Rounded(size.height()));
        Record(resize);
    }
}

// ---- accessibility events

QVERecordAXEvents::QVERecordAXEvents()
{
    // A layer with no event for a chosen menu item answers so for any observer; say once what
    // that means for recording.
    static bool said = false;
    if (!said && Platform::Accessibility::Current().AddNotification(0, Platform::AccessibleElement(),
                                                                    QStringLiteral("AXMenuItemSelected")) ==
                     Platform::kAXErrorNotificationUnsupported)
    {
        said = true;
        QVLog("always", "Recording menu selections is not available on this system");
    }
    mObserver.InstallObservers(this, {QStringLiteral("AXMenuItemSelected"), QStringLiteral("AXApplicationHidden"),
                                      QStringLiteral("AXApplicationShown")});
}

QVERecordAXEvents::~QVERecordAXEvents()
{
    mObserver.RemoveEveryObserver();
}

void QVERecordAXEvents::AXObserverNotification(const XAXUIElement& element, const QString& notification)
{
    if (notification != QLatin1String("AXMenuItemSelected"))
        return;
    const auto path = XAXMenuItemElement(element.Element()).CopyPath();
    if (!path)
        return;
    ASelectMenuItem select;
    select.SetMenuItemPath(*path);
    ApplicationTarget target;
    qint64 pid = 0;
    if (Platform::Accessibility::Current().ProcessIdentifier(element.Element(), &pid) == 0 && pid != 0)
    {
        const auto application = XApplicationIdentifier::FromProcessIdentifier(pid);
        if (application.Exists())
        {
            target.SetKind(kApplicationTargetSpecific);
            target.SetTargetApplication(application);
        }
    }
    select.SetTarget(target);
    Record(select);
}

// ---- applications

void QVERecordApplicationEvents::HandleFrontAppChanged(const QVRRunningApplication& current,
                                                       const QVRRunningApplication&)
{
    if (!current)
        return;
    AActivateApplication activate;
    activate.SetApplication(XApplicationIdentifier(current));
    Record(activate);
}

void QVERecordApplicationEvents::HandleAppQuit(const QVRRunningApplication& application)
{
    // Background processes come and go on their own; the user did not quit them.
    if (application.isBackgroundApp())
        return;
    AQuitSpecificApplication quit;
    quit.SetQuitKind(kQuitKindQuit);
    ApplicationTarget target;
    target.SetKind(kApplicationTargetSpecific);
    target.SetTargetApplication(XApplicationIdentifier(application));
    quit.SetTarget(target);
    Record(quit);
}

// ---- the recording

void QVERecording::Start(bool countDown)
{
    RecordingState& state = State();
    QVAssertText(!IsRecording(), "!IsRecording()");
    if (IsRecording())
        return;
    state.lastEventTime = state.pauseEventTime = Now();
    state.inputEvents = std::make_unique<QVERecordInputEvents>();
    state.applicationEvents = std::make_unique<QVERecordApplicationEvents>();
    state.axEvents = std::make_unique<QVERecordAXEvents>();
    state.window = state.factory ? state.factory() : std::make_unique<QVERecordingWindowController>();
    state.window->showRecordingWindow(countDown);
    XNotificationCenter::PostNotification(QStringLiteral("QV_RecordingStarted"), std::nullopt, true);
}

void QVERecording::Stop()
{
    RecordingState& state = State();
    if (IsRecording())
        XNotificationCenter::PostNotification(QStringLiteral("QV_RecordingStopped"), std::nullopt, true);
    if (state.window)
        state.window->closeRecordingWindow();
    state.window.reset();
    state.inputEvents.reset();
    state.applicationEvents.reset();
    state.axEvents.reset();
}

bool QVERecording::IsRecording()
{
    return State().window != nullptr;
}

QVERecordingWindowController* QVERecording::WindowController()
{
    return State().window.get();
}

void QVERecording::SetWindowFactory(WindowFactory factory)
{
    State().factory = std::move(factory);
}

void QVERecording::PostAction(const HBaseAction& action)
{
    RecordingState& state = State();
    QVAssert(state.window);
    QVAssert(action.GetActionType() != HActionType::Pause);
    if (!state.window || state.window->isPaused())
        return;
    if (state.window->isRealTime())
        PostPause(Now() - state.lastEventTime);
    PostActionPlist(action);
}

void QVERecording::PostPause(double seconds)
{
    APause pause;
    pause.SetPauseTime(QString::asprintf("%1.3f", seconds));
    PostActionPlist(pause);
    State().lastEventTime = State().pauseEventTime = Now();
}

void QVERecording::RealTimeChanged(bool)
{
    RecordingState& state = State();
    QVAssert(IsRecording());
    state.lastEventTime = state.window && state.window->isPaused() ? state.pauseEventTime : Now();
}

void QVERecording::PauseChanged(bool paused)
{
    RecordingState& state = State();
    QVAssert(IsRecording());
    if (paused)
        state.pauseEventTime = Now();
    else
        // Time spent paused does not count towards the next real-time pause.
        state.lastEventTime += Now() - state.pauseEventTime;
}

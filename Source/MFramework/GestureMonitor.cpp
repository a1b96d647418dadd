#include "MFramework/GestureMonitor.h"

#include <cmath>
#include <memory>

#include <QTextBoundaryFinder>
#include <QVariantMap>

#include "Defines/QVPreferences.h"
#include "MFramework/GestureDisplay.h"
#include "Platform/Clock.h"
#include "Platform/GlobalInputStream.h"
#include "Platform/Platform.h"
#include "Platform/QVFormat.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

constexpr uint32_t kGestureModifierMask = 0x1B00;

// By direction value: the symbol and the opposite direction. The diagonals carry U+FE0E so they
// show as text, not as emoji.
struct DirectionRow
{
    const char16_t* symbol;
    int32_t opposite;
};
const DirectionRow kDirections[9] = {
    {u".", 0},        {u"↑", 5},        {u"↗\uFE0E", 6}, {u"→", 7}, {u"↘\uFE0E", 8},
    {u"↓", 1},        {u"↙\uFE0E", 2}, {u"←", 3},        {u"↖\uFE0E", 4},
};

// By sector of 22.5°, counter-clockwise from the right: the direction and its neighbour.
const DirectionPair kSectors[16] = {
    {3, 2}, {2, 3}, {2, 1}, {1, 2}, {1, 8}, {8, 1}, {8, 7}, {7, 8},
    {7, 6}, {6, 7}, {6, 5}, {5, 6}, {5, 4}, {4, 5}, {4, 3}, {3, 4},
};

struct Settings
{
    double wobbleDistance = 40;
    double minimumDistance = 80;
    double holdTime = 0.1;
    double waitTime = 0.3;
    double zapTime = 1;
};

struct MonitorState
{
    Settings settings;
    bool listening = false;
    bool monitoring = false;
    int tapToken = 0;
    bool tapExists = false;
    bool reportedNoPointer = false;
    std::unique_ptr<GestureDisplayController> display;
    std::shared_ptr<BlockNotificationObserver> startObserver;
    std::shared_ptr<BlockNotificationObserver> stopObserver;
    GestureMonitor::TriggerHook triggerHook;

    GestureMonitor::State state = GestureMonitor::kWaiting;
    uint64_t eventIndex = 0;
    int32_t button = 0;
    uint32_t lastModifiers = 0;
    uint32_t segmentModifiers = 0;
    QPointF lastSeen;
    QPointF waitingPoint;
    QPointF start;
    QPointF previous;
    DirectionPair pair;
    QString sequence;
    double waitUntil = 0;

    // The two delayed checks. Any movement voids the checks scheduled before it (the event index
    // changes), so each kind has one timer and the index and time of its latest check. The timer
    // is not moved at every movement: when it fires early it waits on for the rest.
    std::unique_ptr<Platform::ClockTimer> noteTimer;
    std::unique_ptr<Platform::ClockTimer> timeoutTimer;
    uint64_t noteIndex = 0;
    uint64_t timeoutIndex = 0;
    double noteDue = 0;
    double timeoutDue = 0;
    uint64_t deferredUpdate = 0;
};

MonitorState& S()
{
    static MonitorState state;
    return state;
}

double Now()
{
    return Platform::Clock::Get().EventTime();
}

void Schedule(Platform::ClockTimer& timer, uint64_t& index, double& due, double delay)
{
    MonitorState& s = S();
    index = s.eventIndex;
    due = Now() + delay;
    if (!timer.IsArmed())
        timer.Arm(delay, -1);
}

// Whether the latest check of a timer that fired is due now (else it is re-armed for the rest).
bool CheckIsDue(Platform::ClockTimer& timer, uint64_t index, double due)
{
    if (index != S().eventIndex)
        return false;
    const double rest = due - Now();
    if (rest > 0)
    {
        timer.Arm(rest, -1);
        return false;
    }
    return true;
}

double Distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

void ReadPreferences()
{
    Settings& settings = S().settings;
    settings.wobbleDistance = QVPreferences::Get(QVPreferences::kGestureWobbleDistanceID);
    settings.minimumDistance = QVPreferences::Get(QVPreferences::kGestureMinimunDistanceID);
    settings.holdTime = QVPreferences::Get(QVPreferences::kGestureHoldTimeID);
    settings.waitTime = QVPreferences::Get(QVPreferences::kGestureWaitTimeID);
    settings.zapTime = QVPreferences::Get(QVPreferences::kGestureZapTimeID);
}

GestureDisplayView* DisplayView()
{
    return S().display ? S().display->gestureDisplayView() : nullptr;
}

void SetListening(bool deferred);
void Note(int32_t direction);
void HandleInputEvent(const Platform::GlobalInputEvent& event);

void EndMonitoring()
{
    MonitorState& s = S();
    if (!s.monitoring)
        return;
    QVLog("GestureMonitor", "GestureMonitor abandons the editor's gesture");
    s.monitoring = false;
    SetListening(true);
    XNotificationCenter::PostNotification(QStringLiteral("QV_GestureAbandonMonitoring"));
}

void CreateTap()
{
    MonitorState& s = S();
    if (!Platform::GlobalInputStream::Current().SupportsPointer() && !s.reportedNoPointer)
    {
        s.reportedNoPointer = true;
        QVLog("always", "Mouse gestures are not available on this system");
    }
    Platform::Clock& clock = Platform::Clock::Get();
    s.noteTimer = clock.CreateMainTimer(
        []
        {
            MonitorState& s = S();
            if (!CheckIsDue(*s.noteTimer, s.noteIndex, s.noteDue))
                return;
            QVLog("GestureMonitor", "GestureMonitor delayed note");
            const QPointF start = s.start;
            Note(s.pair.direction);
            if (GestureDisplayView* view = DisplayView())
                view->noteStart(start, GestureMonitor::DirectionSymbol(s.pair.direction), s.lastSeen, s.sequence);
            s.state = GestureMonitor::kGotStart;
            s.start = s.previous = s.lastSeen;
            s.segmentModifiers = s.lastModifiers;
        });
    s.timeoutTimer = clock.CreateMainTimer(
        []
        {
            MonitorState& s = S();
            if (!CheckIsDue(*s.timeoutTimer, s.timeoutIndex, s.timeoutDue))
                return;
            QVLog("GestureMonitor", "GestureMonitor delayed timeout");
            GestureMonitor::Zap(QStringLiteral("timeout"));
        });
    s.tapToken = Platform::GlobalInputStream::AddListener(&HandleInputEvent);
    s.tapExists = true;
}

void TearDownTap()
{
    MonitorState& s = S();
    Platform::GlobalInputStream::RemoveListener(s.tapToken);
    s.tapToken = 0;
    s.tapExists = false;
    s.noteTimer.reset();
    s.timeoutTimer.reset();
    if (s.display)
    {
        s.display->close();
        s.display.reset();
    }
}

void SetListening(bool deferred)
{
    MonitorState& s = S();
    const bool active = s.listening || s.monitoring;
    if (!active && s.tapExists)
    {
        if (deferred)
        {
            Platform::Clock::Get().Cancel(s.deferredUpdate);
            s.deferredUpdate = Platform::Clock::Get().After(1.0,
                                                            []
                                                            {
                                                                S().deferredUpdate = 0;
                                                                SetListening(false);
                                                            });
        }
        else
            TearDownTap();
    }
    else if (active && !s.tapExists)
        CreateTap();
    if (s.monitoring && !s.display)
    {
        s.display = GestureDisplayController::newGestureDisplayController();
        if (s.display)
        {
            s.display->setFrameForPoint(s.lastSeen);
            if (GestureDisplayView* view = DisplayView())
                view->setWaiting();
        }
    }
    else if (!s.monitoring && s.display)
    {
        s.display->close();
        s.display.reset();
    }
}

void Note(int32_t direction)
{
    MonitorState& s = S();
    const QString symbol = GestureMonitor::DirectionSymbol(direction);
    s.sequence += symbol;
    QVLog("GestureMonitor", "Note Gesture: %@ ➤ %@", symbol, s.sequence);
    QVLog("GestureNote", "Note Gesture: %@ ➤ %@ (modifiers %08X button %d)", symbol, s.sequence, s.segmentModifiers,
          s.button);
    if (s.monitoring)
        XNotificationCenter::PostNotification(QStringLiteral("QV_GestureMonitor"),
                                              QVariantMap{{QStringLiteral("Sequence"), s.sequence},
                                                          {QStringLiteral("Modifiers"), qint64(s.segmentModifiers)},
                                                          {QStringLiteral("Button"), qint64(s.button)}});
    else if (s.listening && s.triggerHook)
        s.triggerHook(s.segmentModifiers, s.button, s.sequence);
}

void RestartFrom(const QPointF& point)
{
    MonitorState& s = S();
    s.start = point;
    s.segmentModifiers = s.lastModifiers;
    s.state = GestureMonitor::kGotStart;
}

// Got start: far enough from the start, the movement has a direction.
void CheckForDirection(const QPointF& point)
{
    MonitorState& s = S();
    if (Distance(s.start, point) > s.settings.wobbleDistance)
    {
        s.state = GestureMonitor::kGotDirection;
        s.previous = point;
        s.pair = GestureMonitor::DirectionPair(s.start, point);
    }
}

void FollowDirection(const QPointF& point)
{
    MonitorState& s = S();
    const DirectionPair a = GestureMonitor::DirectionPair(s.start, point);
    const DirectionPair b = GestureMonitor::DirectionPair(s.previous, point);
    if (a.direction == 0)
    {
        GestureMonitor::Zap(QStringLiteral("changed direction"));
        RestartFrom(s.previous);
    }
    else if (a.direction == s.pair.direction)
    {
        if (a.secondary != s.pair.secondary)
            s.pair.secondary = 0;
    }
    else if (a.direction == s.pair.secondary && a.secondary == s.pair.direction)
        s.pair = a;
    else
    {
        GestureMonitor::Zap(QStringLiteral("changed direction"));
        RestartFrom(s.previous);
    }
    if (s.state == GestureMonitor::kGotDirection)
    {
        const int32_t r = b.direction;
        if (r != 0 && r != s.pair.direction && r != s.pair.secondary)
        {
            if (r == kDirections[s.pair.direction].opposite &&
                Distance(s.start, s.previous) > s.settings.minimumDistance)
            {
                // Reversed without a pause: the stroke so far is a segment.
                const QPointF start = s.start;
                const QPointF end = s.previous;
                Note(s.pair.direction);
                if (GestureDisplayView* view = DisplayView())
                    view->noteStart(start, GestureMonitor::DirectionSymbol(s.pair.direction), end, s.sequence);
                RestartFrom(end);
                s.previous = point;
            }
            else
            {
                const QString from = GestureMonitor::DirectionSymbol(s.pair.direction);
                const QString to = GestureMonitor::DirectionSymbol(r);
                QVLog("GestureMonitor", "Direction %d (%d) to %d", s.pair.direction, s.pair.secondary, r);
                GestureMonitor::Zap(QVFormat("changed direction from %@ to %@", from, to));
                RestartFrom(s.previous);
            }
        }
        else
            s.previous = point;
    }
    if (s.state == GestureMonitor::kGotStart)
        CheckForDirection(point);
}

// The pointer moved with no button held (button 0) or dragged with another button (3 and up).
void HandleMovement(int32_t button, uint32_t modifiers, const QPointF& point)
{
    MonitorState& s = S();
    ++s.eventIndex;
    if (button != s.button)
    {
        GestureMonitor::Zap(QStringLiteral("Got mouse button changed"));
        s.waitUntil = Now();
        s.button = button;
    }
    if ((modifiers & kGestureModifierMask) != s.lastModifiers)
    {
        GestureMonitor::Zap(QStringLiteral("Got modifiers changed event"));
        s.waitUntil = Now();
    }
    s.lastModifiers = modifiers & kGestureModifierMask;
    s.lastSeen = point;
    if (s.display)
        s.display->setFrameForPoint(point);

    if (s.state == GestureMonitor::kWaiting)
    {
        const double now = Now();
        if (now >= s.waitUntil)
            RestartFrom(point);
        else if (Distance(point, s.waitingPoint) > s.settings.wobbleDistance)
            // The pointer must come to rest, or back near where it was zapped, first.
            s.waitUntil = now + s.settings.waitTime;
    }
    if (s.state == GestureMonitor::kGotStart)
        CheckForDirection(point);
    else if (s.state == GestureMonitor::kGotDirection)
        FollowDirection(point);

    GestureDisplayView* view = DisplayView();
    switch (s.state)
    {
    case GestureMonitor::kWaiting:
        QVLog("GestureMonitor", "State: Waiting");
        if (view)
            view->setWaiting();
        break;
    case GestureMonitor::kGotStart:
        QVLog("GestureMonitor", "State: Got Start at (%f,%f)", s.start.x(), s.start.y());
        if (view)
            view->setGotStart(s.start);
        break;
    case GestureMonitor::kGotDirection:
        QVLog("GestureMonitor", "State: Got Direction from (%f,%f) %@ (%f,%f)", s.start.x(), s.start.y(),
              GestureMonitor::DirectionSymbol(s.pair.direction), s.previous.x(), s.previous.y());
        if (view)
            view->setGotStart(s.start, GestureMonitor::DirectionSymbol(s.pair.direction), s.previous);
        break;
    }

    if (s.state == GestureMonitor::kGotDirection && Distance(s.start, s.previous) > s.settings.minimumDistance)
        Schedule(*s.noteTimer, s.noteIndex, s.noteDue, s.settings.holdTime);
    if (s.state != GestureMonitor::kWaiting)
        Schedule(*s.timeoutTimer, s.timeoutIndex, s.timeoutDue, s.settings.zapTime);
}

void ZapByEvent(const char* reason, bool endMonitoring)
{
    GestureMonitor::Zap(QString::fromLatin1(reason));
    if (endMonitoring)
        EndMonitoring();
}

void HandleInputEvent(const Platform::GlobalInputEvent& event)
{
    using Kind = Platform::GlobalInputEvent::Kind;
    QV_PLATFORM_EXPECT(Platform::IsMainThread());
    switch (event.kind)
    {
    case Kind::MouseMoved:
        HandleMovement(0, event.modifiers, QPointF(event.x, event.y));
        break;
    case Kind::MouseDragged:
        if (event.button >= 3)
            HandleMovement(int32_t(event.button), event.modifiers, QPointF(event.x, event.y));
        else
            ZapByEvent("Got mouse click or drag event", true);
        break;
    case Kind::MouseDown:
        // Other buttons' clicks are not among the events watched: such a button starts a drag.
        if (event.button == 1 || event.button == 2)
            ZapByEvent("Got mouse click or drag event", true);
        break;
    case Kind::MouseUp:
        if (event.button == 1)
        {
            ZapByEvent("Got mouse click or drag event", false);
            if (S().monitoring)
                S().waitUntil = Now();
        }
        else if (event.button == 2)
            ZapByEvent("Got mouse click or drag event", true);
        break;
    case Kind::KeyDown:
    case Kind::KeyRepeat:
    case Kind::KeyUp:
        ZapByEvent("Got key event", true);
        break;
    case Kind::ModifiersChanged:
        ZapByEvent("Got modifiers changed event", false);
        S().waitUntil = Now();
        break;
    case Kind::ScrollWheel:
        ZapByEvent("Got scroll wheel event", false);
        break;
    }
}

} // namespace

static GestureDisplayController::Maker& DisplayMaker()
{
    static GestureDisplayController::Maker maker;
    return maker;
}

std::unique_ptr<GestureDisplayController> GestureDisplayController::newGestureDisplayController()
{
    return DisplayMaker() ? DisplayMaker()() : nullptr;
}

void GestureDisplayController::SetMakerHook(Maker maker)
{
    DisplayMaker() = std::move(maker);
}

void GestureMonitor::Start()
{
    QV_PLATFORM_EXPECT(Platform::IsMainThread());
    MonitorState& s = S();
    ReadPreferences();
    s.startObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_GestureStartMonitoring"),
        []
        {
            QV_PLATFORM_EXPECT(Platform::IsMainThread());
            QVLog("GestureMonitor", "GestureMonitor reports gestures to the editor");
            ReadPreferences();
            S().monitoring = true;
            SetListening(true);
        });
    s.stopObserver = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_GestureStopMonitoring"),
        []
        {
            QV_PLATFORM_EXPECT(Platform::IsMainThread());
            QVLog("GestureMonitor", "GestureMonitor stops reporting gestures to the editor");
            S().monitoring = false;
            SetListening(true);
        });
}

void GestureMonitor::Stop()
{
    MonitorState& s = S();
    s.monitoring = false;
    SetListening(true);
    s.listening = false;
    SetListening(true);
    Platform::Clock::Get().Cancel(s.deferredUpdate);
    s.deferredUpdate = 0;
    SetListening(false);
}

void GestureMonitor::StartListenening()
{
    S().listening = true;
    SetListening(true);
}

void GestureMonitor::StopListening()
{
    S().listening = false;
    SetListening(true);
}

void GestureMonitor::Zap(const QString& reason)
{
    MonitorState& s = S();
    QVLog("GestureMonitor", "Zap Gesture Sequence because %@", reason);
    s.state = kWaiting;
    s.waitingPoint = s.lastSeen;
    s.waitUntil = Now() + s.settings.waitTime;
    s.sequence.clear();
    ++s.eventIndex;
    if (GestureDisplayView* view = DisplayView())
        view->zap(reason);
}

int GestureMonitor::GestureLength(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString GestureMonitor::Reverse(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    QStringList symbols;
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary())
    {
        const QStringView symbol = QStringView(text).mid(from, to - from);
        from = to;
        QString opposite = QStringLiteral("?");
        for (const DirectionRow& row : kDirections)
            if (symbol == QStringView(row.symbol))
            {
                opposite = QString::fromUtf16(kDirections[row.opposite].symbol);
                break;
            }
        symbols.prepend(opposite);
    }
    return symbols.join(QString());
}

DirectionPair GestureMonitor::DirectionPair(const QPointF& p1, const QPointF& p2)
{
    if (Distance(p1, p2) < 0.9 * S().settings.wobbleDistance)
        return {};
    const double angle = std::atan2(-(p2.y() - p1.y()), p2.x() - p1.x());
    const int d = (int(std::trunc(angle / M_PI * 200)) + 800) % 400;
    return kSectors[d / 25];
}

QString GestureMonitor::DirectionSymbol(int32_t direction)
{
    return QString::fromUtf16(kDirections[direction >= 0 && direction <= 8 ? direction : 0].symbol);
}

void GestureMonitor::SetTriggerHook(TriggerHook hook)
{
    S().triggerHook = std::move(hook);
}

bool GestureMonitor::IsListening()
{
    return S().listening;
}

bool GestureMonitor::IsMonitoring()
{
    return S().monitoring;
}

bool GestureMonitor::HasTap()
{
    return S().tapExists;
}

GestureMonitor::State GestureMonitor::CurrentState()
{
    return S().state;
}

QString GestureMonitor::CurrentSequence()
{
    return S().sequence;
}

uint64_t GestureMonitor::EventIndex()
{
    return S().eventIndex;
}

void GestureMonitor::ResetForTesting()
{
    Stop();
    MonitorState& s = S();
    TriggerHook hook = std::move(s.triggerHook);
    s = MonitorState();
    s.triggerHook = std::move(hook);
    ReadPreferences();
}

namespace
{
bool gEditorMonitoring = false;
} // namespace

void GestureMonitor::StartMonitoring()
{
    gEditorMonitoring = true;
    XNotificationCenter::PostNotification(QStringLiteral("QV_GestureStartMonitoring"));
}

void GestureMonitor::StopMonitoring()
{
    gEditorMonitoring = false;
    XNotificationCenter::PostNotification(QStringLiteral("QV_GestureStopMonitoring"));
}

bool GestureMonitor::EditorIsMonitoring()
{
    return gEditorMonitoring;
}

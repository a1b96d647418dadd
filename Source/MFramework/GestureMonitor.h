// Mouse gestures: strings of direction symbols (→↓) drawn by moving the pointer with no button
// held, usually with modifier keys, or by dragging with a button other than left and right. The
// monitor watches the session's pointer (the global input stream) while gesture triggers exist
// (listening) or the editor asks for reports (monitoring), cuts the movement into straight
// segments, and each time a segment is complete appends its symbol to the sequence and reports
// the whole sequence with the modifiers and the button: to the gesture triggers through the
// trigger hook, or, while monitoring, to the editor as "QV_GestureMonitor".
//
// A segment is complete after a pause of the hold time or at an immediate reversal; a turn to
// another direction without a pause, a click, a key, a scroll or a change of button or modifiers
// abandons the gesture (a "zap"), and so does a rest of the zap time. Every pointer movement of
// the session passes through here, so that path does arithmetic on a few points and re-arms at
// most two timers. Main thread; the state is process-wide.
#pragma once

#include <cstdint>
#include <functional>

#include <QPointF>
#include <QString>

// A direction (0 none, 1 up, then clockwise to 8 up-left) and its neighbour on the other side
// of the angle.
struct DirectionPair
{
    int32_t direction = 0;
    int32_t secondary = 0;
    bool operator==(const DirectionPair&) const = default;
};

class GestureMonitor
{
public:
    enum State
    {
        kWaiting = 0,
        kGotStart = 1,
        kGotDirection = 2,
    };

    // Reads the preferences and observes the editor's start and stop of monitoring.
    static void Start();
    // Ends monitoring and listening and drops the pointer at once.
    static void Stop();
    // The gesture triggers' switch.
    static void StartListenening();
    static void StopListening();
    // Abandons the gesture in progress.
    static void Zap(const QString& reason);
    // The editor's gesture practice: sets or clears its flag and asks the engine to start or stop
    // reporting gestures (QV_GestureStartMonitoring / QV_GestureStopMonitoring).
    static void StartMonitoring();
    static void StopMonitoring();
    static bool EditorIsMonitoring();

    // Composed characters: a diagonal with its variation selector counts once.
    static int GestureLength(const QString& text);
    // Backwards, each symbol its opposite; "." stays, anything else becomes "?".
    static QString Reverse(const QString& text);
    // The direction from p1 to p2 (none within 0.9 × the wobble distance).
    static ::DirectionPair DirectionPair(const QPointF& p1, const QPointF& p2);
    // "." for none.
    static QString DirectionSymbol(int32_t direction);

    // What the gesture triggers are asked after each noted direction: (modifiers, button,
    // sequence), answering whether one fired. Installed by their manager; none: nothing fires.
    using TriggerHook = std::function<bool(uint32_t modifiers, int32_t button, const QString& sequence)>;
    static void SetTriggerHook(TriggerHook hook);

    // Diagnostics and tests.
    static bool IsListening();
    static bool IsMonitoring();
    // Whether the pointer is watched now.
    static bool HasTap();
    static State CurrentState();
    static QString CurrentSequence();
    static uint64_t EventIndex();
    // Stops everything and forgets the state and the observers (tests).
    static void ResetForTesting();
};

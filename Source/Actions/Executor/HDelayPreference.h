// How long to pause for simulated input, clipboard work, drags, large text and between
// actions: a built-in default, an engine preference over it, and an override a running macro
// instance may set for itself. Main thread only.
#pragma once

#include <cstdint>

#include <QString>
#include <QUuid>

class HDelayPreference
{
public:
    enum Delay : int32_t
    {
        Clipboard = 0,
        SimulateKeystrokeNormalKey = 1,
        SimulateKeystrokeCommandKey = 2,
        SimulateKeystrokeModifiersKey = 3,
        SimulateKeystrokeDeadKey = 4,
        InterAction = 5,
        Drag = 6,
        LargeTextDisplay = 7,
    };

    // The display name; values outside 1-7 answer "Copy/Paste".
    static QString Name(int32_t kind);
    // The stored name of the kind ("Clipboard", "InterAction", ...); values outside 1-7 answer
    // "Clipboard".
    static QString KindName(int32_t kind);
    // The engine preference key; values outside 1-7 answer the clipboard's.
    static QString PreferenceKey(int32_t kind);
    // Values outside 1-7 answer 0.2. The drag default follows the double-click interval.
    static double GetDefault(int32_t kind);
    // The group's override, else the engine preference, else the default; read afresh.
    static double Get(int32_t kind, const QUuid& group);
    // The engine preference, else the default (no override).
    static double GetPreference(int32_t kind);
    static double GetSimulateKeystrokeDelay(const QUuid& group, bool isDeadKey, uint32_t modifiers, uint16_t keyCode);
    // Global: the engine preference; otherwise the override of the group's running instance.
    static void Set(int32_t kind, const QUuid& group, bool global, double seconds);
    static void Reset(int32_t kind, const QUuid& group, bool global);
};

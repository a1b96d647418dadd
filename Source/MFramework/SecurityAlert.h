// The warning window of the permission and system-state probes: a title, an explanation and up to
// two buttons, each with what it does once the window has closed. The window belongs to the
// interface toolkit above this layer, so the program that has windows installs the hook that
// shows it (the engine's alert panel); without one the warning is only logged. Main thread.
#pragma once

#include <functional>

#include <QString>

struct SecurityAlert
{
    QString title;
    QString explanation;
    // Empty: the window's own text for the first button (OK); no second button.
    QString button1;
    QString button2;
    std::function<void()> button1Action;
    std::function<void()> button2Action;

    // Texts are localization keys looked up here; a missing key shows as itself.
    static SecurityAlert FromKeys(const QString& titleKey, const QString& explanation, const QString& button1Key,
                                  const QString& button2Key);

    static void Show(const SecurityAlert& alert);
    // nullptr goes back to logging.
    static void SetShowHook(std::function<void(const SecurityAlert&)> hook);
};

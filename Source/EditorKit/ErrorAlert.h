// The editor's alerts: one button ("qvOKButton"), the localised title as the message and the
// localised text as the explanation. Given a window, a sheet on it; without one, an
// application-modal dialog. Neither blocks the main loop: each opens and calls `done` (when
// given) once the user dismisses it. Main thread only.
#pragma once

#include <functional>

#include <QString>

class QMessageBox;
class QVWindow;

class ErrorAlert
{
public:
    using Done = std::function<void()>;
    static void Error(QVWindow* window, const QString& title, const QString& text, Done done = {});
    static void Critical(QVWindow* window, const QString& title, const QString& text, Done done = {});
    // With `notify` a user notification of the title and text instead, and no alert (`done`
    // runs at once).
    static void Message(QVWindow* window, const QString& title, const QString& text, bool notify, Done done = {});

    // The alert showing now without a window, if any (tests).
    static QMessageBox* CurrentApplicationModalAlert();
};

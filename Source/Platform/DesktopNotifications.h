// A notice to the user that needs no window of ours: the desktop's notification service
// (org.freedesktop.Notifications on the session bus), shown at critical urgency and without
// a time-out, so it stays until the user dismisses it.
#pragma once

#include <QString>

namespace Platform
{

// Sends the notice without waiting for an answer. False when no session bus or no
// notification service can take it (the caller has logged the text anyway).
bool ShowSystemNotice(const QString& header, const QString& text);

} // namespace Platform

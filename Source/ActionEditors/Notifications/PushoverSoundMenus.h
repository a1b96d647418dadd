// The sound pop-up of the Send Pushover Notification pane: closed, it shows the current sound's
// title; about to open, every sound of the service's list in its groups, the current one
// selected, and a code the list does not know at the end under the caller's fallback title.
// Main thread.
#pragma once

#include <QByteArray>
#include <QString>

class QObject;
class QVPopUpButton;

namespace QVPushover
{
void SetPopupMenuButton(QVPopUpButton* popup, const QString& code, const QString& fallbackTitle);
void FillPopupMenuButton(QVPopUpButton* popup, QObject* target, const QByteArray& action, const QString& code,
                         const QString& fallbackTitle);
} // namespace QVPushover

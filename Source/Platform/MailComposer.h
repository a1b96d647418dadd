// The user's mail composer: a message to write is handed to the desktop's mail handler through
// `xdg-email` (xdg-utils), which turns it into a mailto URL and opens that. Everything goes to
// xdg-email as separate arguments (never shell text), so a recipient, subject or body is only
// ever text of the URL: xdg-email percent-encodes every character outside a small safe set, so
// a line break in a subject stays inside the subject parameter and cannot make a header.
// Main thread.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "Platform/QVResult.h"

namespace Platform
{

struct MailDraft
{
    // Each "Name <address>" or a bare address.
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    // None leaves the body to the composer.
    std::optional<QString> body;
    // A full path; empty for none.
    QString attachment;
};

// The arguments xdg-email gets for `draft`. Empty texts are left out, as xdg-email refuses an
// option without its value.
QStringList MailComposerArguments(const MailDraft& draft);

// Starts xdg-email for `draft` and returns once it has started; `done`, when given, learns on
// the main thread whether xdg-email handed the message over (it exits with 0). Fails when
// xdg-email is not installed or cannot be started.
QVResult<void> ComposeMail(const MailDraft& draft, std::function<void(bool handedOver)> done = {});

// The program run in place of xdg-email (tests, benchmarks); empty: xdg-email from the search
// path the engine's children get.
void SetMailComposerProgram(const QString& program);

} // namespace Platform

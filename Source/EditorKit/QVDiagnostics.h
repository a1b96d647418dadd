// Crash reports of the engine and the editor: at each editor launch the reports that appeared
// since the last check are found in the reports folder and, as the user's setting says, sent to
// the maker's web site, offered in a dialog first, or left alone. Each report is handled once:
// the time of the newest one is stored before anything is asked or sent. A report is read up to
// 4 MiB; nothing is sent without the maker's address, the user's "Always", or the user's answer.
// Main thread, except where a function says otherwise.
#pragma once

#include <functional>

#include <QByteArray>
#include <QString>
#include <QStringList>

enum QVSendDiagnosticPreference
{
    kQVSendDiagnosticNever = 0,
    kQVSendDiagnosticAsk = 1,
    kQVSendDiagnosticAlways = 2,
};

enum class QVDiagnosticsWindowResult
{
    kSend = 0,
    kIgnore = 1,
};

namespace QVDiagnostics
{

inline const QString kSendDiagnosticsChangedNotification = QStringLiteral("QV_SendDiagnosticsChanged");
inline constexpr qsizetype kMostReportBytes = 4 * 1024 * 1024;

QVSendDiagnosticPreference GetPreference();
// Stores the value's name and tells the observers of QV_SendDiagnosticsChanged at once.
void SetPreference(QVSendDiagnosticPreference value);

// The editor's launch ends with this.
void CheckForNew();

// The user's answer to the dialog: what to do, the e-mail address given and whether to
// remember the answer.
struct Answer
{
    QVDiagnosticsWindowResult result = QVDiagnosticsWindowResult::kIgnore;
    QString email;
    bool notAgain = false;
};
// The dialog that asks about `files`, showing `email`; it calls `answered` once. Without one
// installed, reports are not sent when the setting says to ask.
using AskHook = std::function<void(const QStringList& files, const QString& email,
                                   std::function<void(const Answer&)> answered)>;
void SetAskHook(AskHook hook);

// The reports newer than `since` (seconds since 1970) of the reports folder and the newest
// creation time among them. Any thread.
struct NewReports
{
    QStringList files;
    qint64 latest = 0;
};
NewReports FindNewReports(qint64 since);
// The upload body of `files` with the sender's address: each non-empty report after a
// "From:" block, separated by "\n====QVBREAK====\n". Any thread.
QByteArray UploadBody(const QStringList& files, const QString& email);

// Tests: whether the background work and uploads asked for have ended.
bool IsIdle();

} // namespace QVDiagnostics

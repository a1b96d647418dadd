#include "EditorKit/QVDiagnostics.h"

#include <atomic>
#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "Platform/Clock.h"
#include "Platform/CrashReports.h"
#include "Platform/Platform.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Network/ServiceRequest.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

const QString kQVSendDiagnosticPreferenceNames[] = {QStringLiteral("Never"), QStringLiteral("Ask"),
                                                     QStringLiteral("Always")};
// Seconds from 1970 to 2001, the clock's absolute epoch.
constexpr qint64 kUnixEpochToReference = 978307200;

std::atomic<int> gBusy{0};

QVDiagnostics::AskHook& AskHookSlot()
{
    static QVDiagnostics::AskHook hook;
    return hook;
}

qint64 NowSeconds()
{
    return qint64(Platform::Clock::Get().AbsoluteTime()) + kUnixEpochToReference;
}

qint64 CreationSeconds(const QFileInfo& info)
{
    const QDateTime birth = info.birthTime();
    return (birth.isValid() ? birth : info.lastModified()).toSecsSinceEpoch();
}

void Upload(const QStringList& files, const QString& email)
{
    ++gBusy;
    Platform::XDispatchQueue::Global().Async([files, email] {
        const QByteArray body = QVDiagnostics::UploadBody(files, email);
        Platform::RunOnMainThread([body] {
            if (!body.isEmpty())
            {
                const QVResult<QUrl> url =
                    ServiceRequest::ServiceURL(QVPreferences::Get(QVPreferences::kMakerWebAddressID),
                                               QStringLiteral("/action/qvreport"));
                if (!url)
                    QVLog("ReportCrash", "ReportCrash crash failed with error %@", url.error());
                else
                {
                    ++gBusy;
                    ServiceRequest::Send(*url, "POST", body, "application/binary",
                                         [size = body.size()](const ServiceRequest::Reply& reply) {
                                             if (reply.transportError)
                                                 QVLog("ReportCrash", "ReportCrash crash failed with error %@",
                                                       *reply.transportError);
                                             else
                                                 QVLog("ReportCrash", "ReportCrash crash sent %lu bytes",
                                                       static_cast<unsigned long>(size));
                                             --gBusy;
                                         });
                }
            }
            --gBusy;
        });
    });
}

void Handle(const QStringList& files, bool send, const QString& email)
{
    for (const QString& file : files)
        QVLog("ReportCrash", "%@ crash file %@", send ? QStringLiteral("Send") : QStringLiteral("Ignore"), file);
    if (send)
        Upload(files, email);
}

void Decide(const QVDiagnostics::NewReports& found)
{
    // First, so that each report is offered once whatever happens next.
    QVPreferences::Set(QVPreferences::kSendDiagnosticsLastDateID, found.latest);
    switch (QVDiagnostics::GetPreference())
    {
    case kQVSendDiagnosticNever:
        Handle(found.files, false, QString());
        return;
    case kQVSendDiagnosticAlways:
        Handle(found.files, true, QVPreferences::Get(QVPreferences::kSendDiagnosticsEmailID));
        return;
    case kQVSendDiagnosticAsk:
        break;
    }
    QVAssertText(!found.files.isEmpty(), "files.count");
    const QVDiagnostics::AskHook hook = AskHookSlot();
    if (!hook)
    {
        QVLog("always", "The crash report dialog is not available; reports are not sent");
        Handle(found.files, false, QString());
        return;
    }
    hook(found.files, QVPreferences::Get(QVPreferences::kSendDiagnosticsEmailID),
         [files = found.files](const QVDiagnostics::Answer& answer) {
             QVPreferences::Set(QVPreferences::kSendDiagnosticsEmailID, answer.email);
             const bool send = answer.result == QVDiagnosticsWindowResult::kSend;
             if (answer.notAgain)
                 QVDiagnostics::SetPreference(send ? kQVSendDiagnosticAlways : kQVSendDiagnosticNever);
             Handle(files, send, answer.email);
         });
}

} // namespace

namespace QVDiagnostics
{

QVSendDiagnosticPreference GetPreference()
{
    const QString name = QVPreferences::Get(QVPreferences::kSendDiagnosticsID);
    for (int value = 0; value < 3; ++value)
        if (name == kQVSendDiagnosticPreferenceNames[value])
            return QVSendDiagnosticPreference(value);
    return kQVSendDiagnosticAsk;
}

void SetPreference(QVSendDiagnosticPreference value)
{
    const int index = value >= kQVSendDiagnosticNever && value <= kQVSendDiagnosticAlways ? int(value) : 1;
    QVPreferences::Set(QVPreferences::kSendDiagnosticsID, kQVSendDiagnosticPreferenceNames[index]);
    XNotificationCenter::PostApplicationInternalNotification(kSendDiagnosticsChangedNotification);
}

void SetAskHook(AskHook hook)
{
    AskHookSlot() = std::move(hook);
}

NewReports FindNewReports(qint64 since)
{
    static const QRegularExpression pattern(QStringLiteral("^Quavrel.*[.](crash|ips)$"));
    NewReports found;
    const QFileInfoList entries =
        QDir(Platform::DiagnosticReportsFolder()).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
    {
        if (!pattern.match(entry.fileName()).hasMatch() || entry.isSymLink() || !entry.isFile())
            continue;
        const qint64 created = CreationSeconds(entry);
        if (created <= since)
            continue;
        found.files << entry.filePath();
        found.latest = std::max(found.latest, created);
    }
    return found;
}

QByteArray UploadBody(const QStringList& files, const QString& email)
{
    QByteArray body;
    for (const QString& path : files)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray content = file.read(kMostReportBytes);
        if (content.isEmpty())
            continue;
        if (!body.isEmpty())
            body += "\n====QVBREAK====\n";
        body += "From: " + email.toUtf8() + "\n\n";
        body += content;
    }
    return body;
}

void CheckForNew()
{
    qint64 since = QVPreferences::Get(QVPreferences::kSendDiagnosticsLastDateID);
    if (since == 0)
    {
        // Reports older than the first launch are never offered.
        since = NowSeconds();
        QVPreferences::Set(QVPreferences::kSendDiagnosticsLastDateID, since);
    }
    ++gBusy;
    Platform::XDispatchQueue::Global().Async([since] {
        const NewReports found = FindNewReports(since);
        Platform::RunOnMainThread([found] {
            if (!found.files.isEmpty())
                Decide(found);
            --gBusy;
        });
    });
}

bool IsIdle()
{
    return gBusy == 0;
}

} // namespace QVDiagnostics

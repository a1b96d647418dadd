#include "Feedback/FeedbackSender.h"

#include <QRegularExpression>

#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "Defines/SoundEffects.h"
#include "Platform/QVFormat.h"
#include "Utility/Network/ServiceRequest.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace FeedbackSender
{

QString Form(const QString& email, const QString& subject, const QString& feedback)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s"));
    static const QRegularExpression lineEnd(QStringLiteral("[\r\n]"));
    static const QRegularExpression returnEnd(QStringLiteral("\r\n?"));
    QString sender = email.isEmpty() ? QVPreferences::Get(QVPreferences::kFeedbackPlaceholderEmailID) : email;
    sender.remove(whiteSpace);
    QString title = subject.isEmpty() ? QStringLiteral("Quavrel Feedback") : subject;
    title.replace(lineEnd, QStringLiteral(" "));
    QString text = feedback.isEmpty() ? QStringLiteral("No Feedback") : feedback;
    text.replace(returnEnd, QStringLiteral("\n"));
    return QStringLiteral("email=%1&subject=%2&feedback=%3")
        .arg(qvr::encodeURLField(sender), qvr::encodeURLField(title), qvr::encodeURLField(text));
}

void Send(const QString& email, const QString& subject, const QString& feedback)
{
    const QString form = Form(email, subject, feedback);
    const QString site = QVPreferences::Get(QVPreferences::kMakerWebAddressID);
    const QVResult<QUrl> url = ServiceRequest::ServiceURL(site, QStringLiteral("/action/qvfeedback"));
    if (!url)
    {
        QVLog("Feedback", "Feedback failed with error %@", url.error());
        return;
    }
    const QByteArray body = form.toUtf8();
    ServiceRequest::Send(*url, "POST", body, "application/x-www-form-urlencoded",
                         [site, form, size = body.size()](const ServiceRequest::Reply& reply) {
                             if (!reply.transportError)
                             {
                                 QVLog("Feedback", "Feedback sent %lu bytes", static_cast<unsigned long>(size));
                                 SoundEffects::Play(SoundEffect::SendComplete);
                                 return;
                             }
                             QVLog("Feedback", "Feedback failed with error %@", *reply.transportError);
                             if (const QVResult<QUrl> page = ServiceRequest::ServiceURL(
                                     site, QStringLiteral("/form/feedback?") + form + QStringLiteral("&qvfeedbackfail=1")))
                                 qvr::qvOpen(*page);
                         });
}

} // namespace FeedbackSender

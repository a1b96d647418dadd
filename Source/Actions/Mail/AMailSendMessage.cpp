#include "Actions/Mail/AMailSendMessage.h"

#include <mutex>

#include <QRegularExpression>

#include "Utility/Files/FileReference.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kSendNowNotAvailable =
    QStringLiteral("Sending mail without the composer is not available on this system");
const QString kReplyNotAvailable = QStringLiteral("Replying to mail is not available on this system");

void LogOnce(bool& logged, const QString& text)
{
    if (logged)
        return;
    logged = true;
    QVLog("always", "%@", text);
}

QString Expanded(const QString& text)
{
    return TokenText::GetResult(text);
}

// "Name <address>" for a named recipient, the bare address otherwise.
QString RecipientText(const QString& name, const QString& address)
{
    return name.isEmpty() ? address : name + QStringLiteral(" <") + address + u'>';
}
} // namespace

QV_DEFINE_ACTION_MAKER(AMailSendMessage)
{
    Q_UNUSED(kind);
    return std::make_unique<AMailSendMessage>();
}

const PlistFields<AMailSendMessage>& AMailSendMessage::Fields()
{
    static const PlistFields<AMailSendMessage> fields{
        PlistKey<&AMailSendMessage::mOperation>(QStringLiteral("Operation"), kSendMailOperationTypes,
                                                PlistWrite::Always),
        PlistKey<&AMailSendMessage::mSendNow>(QStringLiteral("SendNow"), false, PlistWrite::Always),
        PlistKey<&AMailSendMessage::mTo>(QStringLiteral("To"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&AMailSendMessage::mCc>(QStringLiteral("Cc"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&AMailSendMessage::mBcc>(QStringLiteral("Bcc"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&AMailSendMessage::mSubject>(QStringLiteral("Subject"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&AMailSendMessage::mFrom>(QStringLiteral("From"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&AMailSendMessage::mContent>(QStringLiteral("Content"), QStringLiteral(""), PlistWrite::Always),
        PlistKey<&AMailSendMessage::mAttachment>(QStringLiteral("Attachment"), QStringLiteral(""),
                                                 PlistWrite::Always),
        // A new action has "none"; a file without the key reads as empty.
        PlistKey<&AMailSendMessage::mSignature>(QStringLiteral("Signature"), QStringLiteral(""), PlistWrite::Always)
            .ForNew(QStringLiteral("none")),
    };
    return fields;
}

QString AMailSendMessage::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("aMailSendMessage_DescriptionFormat")), mSubject);
}

void AMailSendMessage::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    for (const QString* text : {&mTo, &mCc, &mBcc, &mSubject, &mFrom, &mContent, &mAttachment})
        searchee.Add(*text);
}

QStringList AMailSendMessage::Recipients(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    static const QRegularExpression angled(QStringLiteral("^<(.*)>"));
    QStringList recipients;
    for (QString part : Expanded(text).split(u','))
    {
        part = part.replace(whitespace, QStringLiteral(" ")).trimmed();
        QString name;
        QString address = part;
        if (const qsizetype space = part.lastIndexOf(u' '); space >= 0)
        {
            name = part.left(space);
            address = part.mid(space + 1);
        }
        if (name.startsWith(u'"'))
            if (const qsizetype last = name.lastIndexOf(u'"'); last > 0)
                name = name.mid(1, last - 1).replace(QStringLiteral("\\\""), QStringLiteral("\""));
        if (address.startsWith(u'<') && address.indexOf(u'>', 1) > 0)
            address.replace(angled, QStringLiteral("\\1"));
        QVLog("SendMail", "Recipient was %@ is %@ <%@>", part, name, address);
        if (!address.isEmpty())
            recipients << RecipientText(name, address);
    }
    return recipients;
}

std::optional<QString> AMailSendMessage::Body(const QString& content, bool withAttachment)
{
    QString body = content;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (withAttachment)
    {
        while (body.endsWith(u'\n'))
            body.chop(1);
        body += QStringLiteral("\n\n");
    }
    return body;
}

Platform::MailDraft AMailSendMessage::Draft() const
{
    Platform::MailDraft draft;
    draft.to = Recipients(mTo);
    draft.cc = Recipients(mCc);
    draft.bcc = Recipients(mBcc);
    if (!mSubject.isEmpty())
        draft.subject = Expanded(mSubject);
    if (!mAttachment.isEmpty())
        draft.attachment = FileReference::PathToActualPath(mAttachment).value_or(QString());
    if (mContent != QStringLiteral("%%"))
        draft.body = Body(Expanded(mContent), !draft.attachment.isEmpty());
    return draft;
}

float AMailSendMessage::DoAction()
{
    if (mOperation != SendMailOperationType::New)
    {
        // Which messages to answer is another program's selection, which cannot be asked here.
        static bool replyLogged = false;
        LogOnce(replyLogged, kReplyNotAvailable);
        return 0;
    }
    if (mSendNow)
    {
        static bool sendNowLogged = false;
        LogOnce(sendNowLogged, kSendNowNotAvailable);
    }
    // The type cannot fail: what goes wrong is only logged.
    const QVResult<void> started =
        Platform::ComposeMail(Draft(), [](bool handedOver)
                              {
                                  if (!handedOver)
                                      QVLog("always", "The mail composer did not take the message");
                              });
    if (!started)
        QVLog("always", "%@", started.error());
    return 0;
}

QStringList AMailSendMessage::GetFroms()
{
    static std::once_flag logged;
    std::call_once(logged, [] { QVLog("always", "Mail accounts are not available on this system"); });
    return QStringList();
}

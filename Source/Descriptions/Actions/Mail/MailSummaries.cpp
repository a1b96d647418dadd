// The describers of the message actions: the text a message sends, and a mail's header fields
// and content.
#include "Actions/Mail/AMailSendMessage.h"
#include "Actions/Mail/ASendSMS.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
class ASendSMSDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        static const QString text = QStringLiteral("\n{{ content }}\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("content"),
                    UserTextForHTML(static_cast<const ASendSMS&>(action).GetContent(), false)}});
    }
};

class AMailSendMessageDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction&) const override
    {
        return qvr::localized(QStringLiteral("aSetVariableToText_HTML"));
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const AMailSendMessage&>(action);
        // The server and signature lines are kept as comments: this system chooses neither.
        static const QString text = QStringLiteral(
            "\n{% if to %}To: {{ to | htmlencode }}<br />{% /if %}\n"
            "{% if cc %}Cc: {{ cc | htmlencode }}<br />{% /if %}\n"
            "{% if bcc %}Bcc: {{ bcc | htmlencode }}<br />{% /if %}\n"
            "{% if subject %}Subject: {{ subject | htmlencode }}<br />{% /if %}\n"
            "From: {% if from %}{{ from | htmlencode }}{% else %}<em>default</em>{% /if %}<br />\n"
            "<!-- {% if server %}Server: {{ server | htmlencode }}<br />{% /if %} -->\n"
            "{% if attachment %}Attachment: {{ attachment | htmlencode }}<br />{% /if %}\n"
            "<!-- Signature: {% if nosignature %}<em>none</em>{% else %}{% if signature %}"
            "{{ signature | htmlencode }}{% else %}<em>default</em>{% /if %}{% /if %}<br /> -->\n"
            "{{ content }}\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("to"), self.GetTo()},
                   {QStringLiteral("cc"), self.GetCc()},
                   {QStringLiteral("bcc"), self.GetBcc()},
                   {QStringLiteral("subject"), self.GetSubject()},
                   {QStringLiteral("from"), self.GetFrom()},
                   {QStringLiteral("attachment"), self.GetAttachment()},
                   {QStringLiteral("content"), UserTextForHTML(self.GetContent(), false)}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(AMailSendMessage, AMailSendMessageDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASendSMS, ASendSMSDescription)

// The describers of the notification actions: what a notification shows and where a push
// notification goes, at which priority.
#include "Actions/Notifications/ANotification.h"
#include "Actions/Notifications/ASendPushoverNotification.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Descriptions/Template/TemplateEngine.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"

namespace
{
class ANotificationDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ANotification&>(action);
        static const QString text =
            QStringLiteral("\n{% if subtitle %}Subtitle: {{ subtitle | htmlencode }}.<br />{% /if %}\n"
                           "{% if soundName %}Play Sound: {{ soundName | htmlencode }}.<br />{% /if %}\n"
                           "{{ text }}\n");
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text, {{QStringLiteral("subtitle"), self.GetSubtitle()},
                   {QStringLiteral("soundName"), self.GetSoundName()},
                   {QStringLiteral("text"), UserTextForHTML(self.GetText(), false)}});
    }
};

class ASendPushoverNotificationDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASendPushoverNotification&>(action);
        static const QString text = QStringLiteral(
            "\nToken: {{ token | htmlencode }}<br/>\n"
            "User: {{ user | htmlencode }}<br/>\n"
            "{% if device %}Device: {{ device | htmlencode }}<br/>{% else %}All Devices<br/>{% /if %}\n"
            "Title: {{ title | htmlencode }}<br/>\n"
            "Message Kind: {{ messagekind | htmlencode }}<br/>\n"
            "Message: <br/>\n"
            "{{ message }}\n"
            "Priority: {{ priority | htmlencode }}{% if retry %}, retry every {{ retry }} {% /if %}"
            "{% if expire %}, expire after {{ expire }} {% /if %}<br/>\n"
            "{% if url %}URL: {{ url | htmlencode }}<br/>{% /if %}\n"
            "{% if urltitle %}URL Title: {{ urltitle | htmlencode }}<br/>{% /if %}\n"
            "{% if sound %}Sound: {{ soundtitle | htmlencode }}{% else %}Default Sound<br/>{% /if %}\n");
        const int kind = std::clamp(int(self.GetMessageKind()), 0, 2);
        const bool emergency = self.GetPriority() == ASendPushoverNotification::kEmergencyPriority;
        const auto seconds = [](int32_t value) { return qvr::stringWithTimeInSeconds((unsigned long)std::max(value, 0)); };
        return TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(
            text,
            {{QStringLiteral("messagekind"),
              qvr::localized(QStringLiteral("kSendPushoverNotificationMessageKind") +
                             QString::fromUtf8(kSendPushoverNotificationMessageKindName[kind]))},
             {QStringLiteral("priority"),
              qvr::localized(QVFormat(QStringLiteral("kSendPushoverNotificationPriority%d"), self.GetPriority() + 3))},
             {QStringLiteral("retry"), emergency ? seconds(self.GetEmergencyRetry()) : QString("")},
             {QStringLiteral("expire"), emergency ? seconds(self.GetEmergencyExpire()) : QString("")},
             {QStringLiteral("token"), self.GetToken()},
             {QStringLiteral("user"), self.GetUser()},
             {QStringLiteral("device"), self.GetDevice()},
             {QStringLiteral("title"), self.GetTitle()},
             {QStringLiteral("url"), self.GetURL()},
             {QStringLiteral("urltitle"), self.GetURLTitle()},
             {QStringLiteral("sound"), self.GetSound()},
             {QStringLiteral("soundtitle"), self.GetSoundTitle()},
             {QStringLiteral("message"),
              self.GetMessage().isEmpty() ? QString("") : UserTextForHTML(self.GetMessage(), false)}});
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(ANotification, ANotificationDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASendPushoverNotification, ASendPushoverNotificationDescription)

// The describers of the variable, JSON and dictionary actions that describe themselves: the
// title names the variable or dictionary written, the body shows the text written to it.
#include "Actions/Variables/ASetDictionaryToJSON.h"
#include "Actions/Variables/ASetDictionaryValue.h"
#include "Actions/Variables/ASetJSONValue.h"
#include "Actions/Variables/ASetVariableToCalculation.h"
#include "Actions/Variables/ASetVariableToText.h"
#include "Actions/Variables/ASetVariablesToJSON.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
QString OutputFormatName(QVJSON::OutputFormat format)
{
    return QVJSON::DisplayStringForOutputFormat(format);
}

QString UserText(const QString& text)
{
    return HBaseActionDescription::UserTextForHTML(text, false);
}

class ASetVariableToTextDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetVariableToText&>(action);
        const int where = int(self.GetWhere());
        const QString name = QString::fromLatin1(kSetVariableToTextWhereTypeNames[where >= 0 && where < 3 ? where : 1]);
        return QVFormat(qvr::localized(QStringLiteral("a%1VariableToText_HTMLFormat").arg(name)), self.GetVariableText());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return UserText(static_cast<const ASetVariableToText&>(action).GetText());
    }
};

class ASetVariableToCalculationDescription : public HBaseActionDescription
{
public:
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetVariableToCalculation&>(action);
        QString html = UserText(self.GetCalculation());
        if (self.GetUseFormat())
            html += QStringLiteral("With format: ") + qvr::encodeHTML(self.GetFormat()) + QStringLiteral("<br />\n");
        return html;
    }
};

class ASetVariablesToJSONDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetVariablesToJSON&>(action);
        return QVFormat(qvr::localized(QStringLiteral("aSetVariablesToJSON_HTMLFormat")), self.GetPrefix(),
                        OutputFormatName(self.GetOutputFormat()));
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetVariablesToJSON&>(action);
        // Without a prefix every variable would be a key: the action never replaces them all.
        QString html;
        if (self.GetReplaceAllKeys() && !self.GetPrefix().isEmpty())
            html = QStringLiteral("Replacing all keys.<br />\n");
        return html + UserText(self.GetText());
    }
};

class ASetJSONValueDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetJSONValue&>(action);
        return QVFormat(qvr::localized(QStringLiteral("aSetJSONValue_HTMLTitleFormat")), self.GetTarget(),
                        OutputFormatName(self.GetOutputFormat()));
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return UserText(static_cast<const ASetJSONValue&>(action).GetText());
    }
};

class ASetDictionaryToJSONDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetDictionaryToJSON&>(action);
        return QVFormat(qvr::localized(QStringLiteral("aSetDictionaryToJSON_HTMLFormat")), self.GetDictionary(),
                        OutputFormatName(self.GetOutputFormat()));
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetDictionaryToJSON&>(action);
        QString html;
        if (self.GetReplaceAllKeys())
            html = QStringLiteral("Replacing all keys.<br />\n");
        return html + UserText(self.GetText());
    }
};

class ASetDictionaryValueDescription : public HBaseActionDescription
{
public:
    QString InternalHTMLTitle(const HBaseAction& action) const override
    {
        const auto& self = static_cast<const ASetDictionaryValue&>(action);
        return QVFormat(qvr::localized(QStringLiteral("aSetDictionaryValue_HTMLFormat")), self.GetDictionary(),
                        self.GetKey());
    }
    QString ExtraHTML(const HBaseAction& action) const override
    {
        return UserText(static_cast<const ASetDictionaryValue&>(action).GetValue());
    }
};
} // namespace

QV_DEFINE_ACTION_DESCRIPTION(ASetVariableToText, ASetVariableToTextDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetVariableToCalculation, ASetVariableToCalculationDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetVariablesToJSON, ASetVariablesToJSONDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetJSONValue, ASetJSONValueDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetDictionaryToJSON, ASetDictionaryToJSONDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetDictionaryValue, ASetDictionaryValueDescription)

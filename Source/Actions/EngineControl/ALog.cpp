#include "Actions/EngineControl/ALog.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTextKey = QStringLiteral("Text");
} // namespace

QV_DEFINE_ACTION_MAKER(ALog)
{
    Q_UNUSED(kind);
    return std::make_unique<ALog>();
}

void ALog::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kTextKey, mText);
}

void ALog::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QString> text = PlistString(dictionary.value(kTextKey));
    if (!text)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newText )"));
    mText = *text;
}

std::unique_ptr<HBaseAction> ALog::Clone() const
{
    return std::make_unique<ALog>(*this);
}

QString ALog::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("hkLogTitle")).toUtf8().constData(), mText);
}

void ALog::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mText);
}

float ALog::DoAction()
{
    // The log file outlives the macro and is sent with reports: passwords never reach it.
    float timeSaved = 1;
    float expansion = 0;
    const QString text = TokenText::GetResult(mText, &expansion, kNormal, kYes);
    QVLog("display", "Log: %@", text);
    return timeSaved + expansion;
}

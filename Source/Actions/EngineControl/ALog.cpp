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

const PlistFields<ALog>& ALog::Fields()
{
    static const PlistFields<ALog> fields{
        PlistKey<&ALog::mText>(kTextKey, QStringLiteral("Message"), PlistWrite::Always),
    };
    return fields;
}

void ALog::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kTextKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newText )"));
}

QString ALog::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("hkLogTitle")), mText);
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
    const QString text = TokenText::GetResult(mText, {.conceal = kYes, .timeSaved = &expansion});
    QVLog("display", "Log: %@", text);
    return timeSaved + expansion;
}

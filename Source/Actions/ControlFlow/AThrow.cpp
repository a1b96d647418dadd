#include "Actions/ControlFlow/AThrow.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kThrowTextKey = QStringLiteral("Text");
} // namespace

QV_DEFINE_ACTION_MAKER(AThrow)
{
    Q_UNUSED(kind);
    return std::make_unique<AThrow>();
}

const PlistFields<AThrow>& AThrow::Fields()
{
    static const PlistFields<AThrow> fields{
        PlistKey<&AThrow::mText>(kThrowTextKey, QStringLiteral("%ActionResult%"), PlistWrite::Always),
    };
    return fields;
}

void AThrow::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kThrowTextKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newText )"));
}

QString AThrow::InternalGetActionDescriptionString() const
{
    const QString format = qvr::localized(QStringLiteral("hkThrowTitle"));
    return QVFormat(format.toUtf8().constData(), mText);
}

void AThrow::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mText);
}

float AThrow::DoAction()
{
    float timeSaved = 0;
    // The message goes to the log and possibly a notification: passwords stay concealed.
    QString message = TokenText::GetResult(mText, {.conceal = kYes, .timeSaved = &timeSaved});
    // An empty expansion still fails (a null message would not).
    if (message.isNull())
        message = QStringLiteral("");
    QVLog("display", "Throw: %@", message);
    ThisActionFailed(message);
    return timeSaved + 1;
}

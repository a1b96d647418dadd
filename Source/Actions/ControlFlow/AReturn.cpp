#include "Actions/ControlFlow/AReturn.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kTextKey = QStringLiteral("Text");
} // namespace

QV_DEFINE_ACTION_MAKER(AReturn)
{
    Q_UNUSED(kind);
    return std::make_unique<AReturn>();
}

const PlistFields<AReturn>& AReturn::Fields()
{
    static const PlistFields<AReturn> fields{
        PlistKey<&AReturn::mText>(kTextKey, QStringLiteral("Result"), PlistWrite::Always),
    };
    return fields;
}

void AReturn::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kTextKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newText )"));
}

QString AReturn::InternalGetActionDescriptionString() const
{
    const QString format = qvr::localized(QStringLiteral("hkReturnTitle"));
    return QVFormat(format.toUtf8().constData(), mText);
}

QStringList AReturn::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("subroutine")};
}

void AReturn::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mText);
}

float AReturn::DoAction()
{
    float timeSaved = 0;
    QString result = TokenText::GetResult(mText, {.timeSaved = &timeSaved});
    if (result.isNull())
        result = QStringLiteral("");
    HExecuteActionListManager::ReturnFromSubroutine(result);
    return timeSaved + 1;
}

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

void AReturn::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kTextKey, mText);
}

void AReturn::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QString> text = PlistString(dictionary.value(kTextKey));
    if (!text)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newText )"));
    mText = *text;
}

std::unique_ptr<HBaseAction> AReturn::Clone() const
{
    return std::make_unique<AReturn>(*this);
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
    QString result = TokenText::GetResult(mText, &timeSaved, true, kNo);
    if (result.isNull())
        result = QStringLiteral("");
    HExecuteActionListManager::ReturnFromSubroutine(result);
    return timeSaved + 1;
}

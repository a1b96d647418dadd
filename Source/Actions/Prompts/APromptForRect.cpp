#include "Actions/Prompts/APromptForRect.h"

#include <cmath>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVVariables.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kRectVariableKey = QStringLiteral("Variable");
const QString kPreserveNegativeKey = QStringLiteral("PreserveNegativeRectangles");

// Halves away from zero; numbers only, whatever the picker reported.
long long RoundedCoordinate(double value)
{
    if (!std::isfinite(value))
        return 0;
    return std::llround(value);
}
} // namespace

QV_DEFINE_ACTION_MAKER(APromptForRect)
{
    Q_UNUSED(kind);
    return std::make_unique<APromptForRect>();
}

const PlistFields<APromptForRect>& APromptForRect::Fields()
{
    static const PlistFields<APromptForRect> fields{
        PlistKey<&APromptForRect::mInputType>(QStringLiteral("InputType"), kPromptForRectTypes, PlistWrite::Always),
    };
    return fields;
}

void APromptForRect::LoadOtherKeys(const QVariantMap& dictionary)
{
    mVariable.LoadFromDictionary(dictionary, kRectVariableKey, QStringLiteral("VarName"));
    // Read for either type, written only where it means something.
    mPreserveNegative = PlistBool(dictionary.value(kPreserveNegativeKey)).value_or(false);
}

void APromptForRect::SaveOtherKeys(QVariantMap& dictionary) const
{
    mVariable.SaveToDictionary(dictionary, kRectVariableKey);
    if (mInputType == PromptForRectType::Rect && mPreserveNegative)
        dictionary.insert(kPreserveNegativeKey, true);
}

QString APromptForRect::InternalGetActionDescriptionString() const
{
    const QString type = QString::fromLatin1(kPromptForRectTypeNames[int(mInputType)]);
    return qvr::localized(QVFormat("aPromptFor%@%d_Description", type, mPreserveNegative ? 1 : 0));
}

void APromptForRect::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
}

QStringList APromptForRect::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("ask"), QStringLiteral("choose"), QStringLiteral("select"), QStringLiteral("input")};
}

QString APromptForRect::GetVariable() const
{
    return TokenText::GetResult(mVariable.GetName());
}

bool APromptForRect::CanFailWithSettings() const
{
    return !QVVariables::ValidVariable(mVariable.GetName());
}

void APromptForRect::SetVariableText(const QString& text)
{
    QVAssertMessage(!text.isNull(), "inVariable");
    mVariable = text.isNull() ? QStringLiteral("") : text;
}

QString APromptForRect::ResultText(PromptForRectType type, bool preserveNegative, const QRectF& rect)
{
    if (type == PromptForRectType::Point)
        return QVFormat("%d,%d", RoundedCoordinate(rect.x()), RoundedCoordinate(rect.y()));
    const QRectF shown = preserveNegative ? rect : rect.normalized();
    return QVFormat("%d,%d,%d,%d", RoundedCoordinate(shown.x()), RoundedCoordinate(shown.y()),
                    RoundedCoordinate(shown.width()), RoundedCoordinate(shown.height()));
}

void APromptForRect::DropPicker()
{
    mPicker.Destroy();
    mPickerWindow = nullptr;
}

float APromptForRect::DoAction()
{
    DropPicker();
    const QString expanded = GetVariable();
    const std::optional<QString> name = QVVariables::ValidVariable(expanded);
    if (!name)
    {
        ThisActionFailed(QVFormat("Failed to set variable “%@” (from “%@”)", expanded, mVariable.GetName()));
        return 0;
    }
    mResolvedVariable = *name;
    auto picker = HEngineWindows::Get().NewPromptForRect(mInputType == PromptForRectType::Rect);
    if (!picker)
    {
        RecordFailure(picker.error());
        return 0;
    }
    mPickerWindow = picker->get();
    mPicker.Set(std::move(*picker));
    return 0;
}

bool APromptForRect::IsActionCompleted()
{
    if (mPicker.IsEmpty() || !mPickerWindow)
        return true;
    if (!mPickerWindow->IsComplete())
        return false;
    if (mPickerWindow->Good())
        QVVariables::Set(VariableInstanceInformation::FromCurrent(), mResolvedVariable,
                         ResultText(mInputType, mPreserveNegative, mPickerWindow->ResultRect()),
                         QStringLiteral("FromEngineAction"));
    else
        HExecuteActionListManager::CancelThisExecutionGroup(GetActionUID(),
                                                            qvr::localized(QStringLiteral("UserCanceledAction")));
    DropPicker();
    return true;
}

void APromptForRect::ActionAborted()
{
    DropPicker();
}

void APromptForRect::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
}

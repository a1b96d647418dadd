#include "Actions/ControlFlow/AExecuteSubroutine.h"

#include <mutex>
#include <unordered_set>

#include "Macros/MMacroPreferenceFile.h"

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Executor/HExecutorBridge.h"
#include "Defines/QVVariables.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Triggers/TSubroutineTrigger.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kExecuteSubroutineMacroUIDKey = QStringLiteral("MacroUID");
const QString kParametersKey = QStringLiteral("Parameters");
const QString kResultVariableKey = QStringLiteral("ResultVariable");
} // namespace

QV_DEFINE_ACTION_MAKER(AExecuteSubroutine)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteSubroutine>();
}

AExecuteSubroutine::AExecuteSubroutine(const AExecuteSubroutine& other)
    : HBaseAction(other), mMacroUID(other.mMacroUID), mParameters(other.mParameters),
      mResultVariable(other.mResultVariable)
{
}

void AExecuteSubroutine::SaveToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kExecuteSubroutineMacroUIDKey, mMacroUID);
    mResultVariable.SaveToDictionary(dictionary, kResultVariableKey);
    QVariantList parameters;
    parameters.reserve(mParameters.size());
    for (const QString& parameter : mParameters)
        parameters.append(parameter);
    dictionary.insert(kParametersKey, parameters);
}

namespace
{
// The actions read while the macro file is first loaded. A file may be decoded off the main
// thread, so the set is guarded.
std::mutex gLoadedMutex;
std::unordered_set<AExecuteSubroutine*>& LoadedDuringInitialLoad()
{
    static std::unordered_set<AExecuteSubroutine*> loaded;
    return loaded;
}
} // namespace

AExecuteSubroutine::~AExecuteSubroutine()
{
    const std::lock_guard<std::mutex> lock(gLoadedMutex);
    LoadedDuringInitialLoad().erase(this);
}

void AExecuteSubroutine::EraseExtraneousParameters()
{
    const MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID);
    const TSubroutineTrigger* trigger = macro ? macro->GetSubroutineTriggerFromMacro() : nullptr;
    if (!trigger || !trigger->GetReturnsValue())
        mResultVariable = VariableContainer(QStringLiteral(""));
    const qsizetype count = trigger ? trigger->GetParameterLabels().size() : 0;
    if (mParameters.size() > count)
        mParameters.resize(count);
}

void AExecuteSubroutine::EraseAllExtraneousParameters()
{
    std::unordered_set<AExecuteSubroutine*> loaded;
    {
        const std::lock_guard<std::mutex> lock(gLoadedMutex);
        loaded.swap(LoadedDuringInitialLoad());
    }
    for (AExecuteSubroutine* action : loaded)
        action->EraseExtraneousParameters();
}

void AExecuteSubroutine::InitializeFromDictionary(const QVariantMap& dictionary)
{
    const std::optional<QString> uid = PlistString(dictionary.value(kExecuteSubroutineMacroUIDKey));
    if (!uid)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"MacroUID\"), macroUID )"));
    mMacroUID = *uid;
    mParameters.clear();
    const QVariant parameters = dictionary.value(kParametersKey);
    if (parameters.typeId() == QMetaType::QVariantList)
        for (const QVariant& parameter : *static_cast<const QVariantList*>(parameters.constData()))
            // A parameter that is not a text keeps its place, empty.
            mParameters.append(PlistString(parameter).value_or(QStringLiteral("")));
    mResultVariable.LoadFromDictionary(dictionary, kResultVariableKey, QStringLiteral(""));
    if (MMacroPreferenceFile::IsInitialLoadAllMacros())
    {
        const std::lock_guard<std::mutex> lock(gLoadedMutex);
        LoadedDuringInitialLoad().insert(this);
    }
}

std::unique_ptr<HBaseAction> AExecuteSubroutine::Clone() const
{
    return std::make_unique<AExecuteSubroutine>(*this);
}

QString AExecuteSubroutine::InternalGetActionDescriptionString() const
{
    const MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID);
    if (!macro)
        return GetActionTitle();
    const QString format = qvr::localized(QStringLiteral("qvExecuteSubroutineTitleFormat"));
    return QVFormat(format.toUtf8().constData(), macro->GetName());
}

XIcon AExecuteSubroutine::GetActionDescriptionXIconSeenMacros(HMacroSeenSet& seen) const
{
    if (const MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID))
        return macro->GetXIconSeenMacros(&seen);
    return GetActionDescriptionXIcon();
}

QStringList AExecuteSubroutine::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("run"), QStringLiteral("trigger"), QStringLiteral("submacro")};
}

void AExecuteSubroutine::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    for (const QString& parameter : mParameters)
        searchee.Add(parameter);
    searchee.Add(mResultVariable.GetName());
    searchee.AddUID(mMacroUID);
}

void AExecuteSubroutine::SetExecutionResult(const QString& result)
{
    mExecutionResult = result;
}

void AExecuteSubroutine::SetResultVariable(const QString& name)
{
    QVAssertMessage(!name.isNull(), "inResultVariable");
    mResultVariable = name.isNull() ? QStringLiteral("") : name;
}

QString AExecuteSubroutine::GetResultVariable() const
{
    const QString name = mResultVariable.GetName();
    return name.isNull() ? QStringLiteral("") : name;
}

float AExecuteSubroutine::DoAction()
{
    mTracking.Release();
    mExecutionResult.reset();
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID);
    const TSubroutineTrigger* trigger = macro ? macro->GetSubroutineTriggerFromMacro() : nullptr;
    if (!trigger)
    {
        ThisActionFailed(QStringLiteral("Execute a Subroutine action failed to find the macro to execute"));
        return 0;
    }

    float timeSaved = 5;
    HStartVariables parameters;
    const QStringList names = trigger->GetParameters();
    for (qsizetype index = 0; index < names.size(); ++index)
    {
        const std::optional<QString> name = QVVariables::ValidVariable(names[index]);
        if (!name || name->isEmpty())
            continue;
        QString value = QStringLiteral("");
        if (index < mParameters.size())
        {
            float expansion = 0;
            value = TokenText::GetResult(mParameters[index], {.timeSaved = &expansion});
            timeSaved += expansion;
            // An empty value clears the variable; a null one would not be set at all.
            if (value.isNull())
                value = QStringLiteral("");
        }
        parameters.insert(*name, value);
    }
    mReturnsValue = trigger->GetReturnsValue();

    if (HExecuteActionListManager::ExecutingMacroCallDepth() > kMaximumMacroCallDepth)
    {
        ThisActionFailed(
            QVFormat("Execute a Subroutine action failed: macros may call each other at most %d deep",
                     kMaximumMacroCallDepth));
        return 0;
    }
    mTracking.Start();
    macro->DoActionList(parameters, trigger, mTracking.Get());
    return timeSaved;
}

bool AExecuteSubroutine::IsActionCompleted()
{
    if (!mExecutionResult)
    {
        if (mTracking.IsExecuting())
            return false;
        mExecutionResult = QStringLiteral("");
    }
    const QString name = GetResultVariable();
    if (mReturnsValue && !name.isEmpty())
    {
        const QString expanded = TokenText::GetResult(name);
        if (expanded.isEmpty())
            ThisActionFailed(QVFormat(
                "Execute a Subroutine action failed to get variable to assign result from %@", name));
        else
            HExecutorBridge::SetVariable(expanded, *mExecutionResult);
    }
    return true;
}

void AExecuteSubroutine::ActionAborted()
{
    mTracking.CancelAndClear();
}

#include "Actions/ControlFlow/AExecuteMacro.h"
#include "Actions/ControlFlow/AExecuteSubroutine.h"

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroSerializedObject.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kMacroUIDKey = QStringLiteral("MacroUID");
const QString kAsynchronouslyKey = QStringLiteral("Asynchronously");
const QString kUseParameterKey = QStringLiteral("UseParameter");
const QString kParameterKey = QStringLiteral("Parameter");
// Tells the executor that the parameter was given and is empty, as opposed to not given.
const QString kFakeEmptyParameter = QStringLiteral("QV*kFakeEmptyParameter*QV");
} // namespace

QV_DEFINE_ACTION_MAKER(AExecuteMacro)
{
    Q_UNUSED(kind);
    return std::make_unique<AExecuteMacro>();
}

const PlistFields<AExecuteMacro>& AExecuteMacro::Fields()
{
    static const PlistFields<AExecuteMacro> fields{
        PlistKey<&AExecuteMacro::mMacroUID>(kMacroUIDKey, QStringLiteral(""), PlistWrite::Always),
        PlistKey<&AExecuteMacro::mAsynchronously>(kAsynchronouslyKey, false, PlistWrite::Always),
        PlistKey<&AExecuteMacro::mUseParameter>(kUseParameterKey, false, PlistWrite::Always),
        PlistKey<&AExecuteMacro::mParameter>(kParameterKey, QStringLiteral(""), PlistWrite::IfNotEmpty)
            .SavedWhen([](const AExecuteMacro& action) { return action.mUseParameter; }),
    };
    return fields;
}

void AExecuteMacro::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!PlistIsString(dictionary.value(kMacroUIDKey)))
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"MacroUID\"), macroUID )"));
}

QString AExecuteMacro::InternalGetActionDescriptionString() const
{
    const MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID);
    if (!macro)
        return GetActionTitle();
    const QString format = qvr::localized(QVFormat("qvExecuteMacroAsynchronously%dParameter%dTitleFormat",
                                                   mAsynchronously ? 1 : 0, mUseParameter ? 1 : 0));
    return QVFormat(format.toUtf8().constData(), macro->GetName(), mParameter);
}

XIcon AExecuteMacro::GetActionDescriptionXIconSeenMacros(HMacroSeenSet& seen) const
{
    if (const MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID))
        return macro->GetXIconSeenMacros(&seen);
    return GetActionDescriptionXIcon();
}

QStringList AExecuteMacro::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("run"), QStringLiteral("trigger")};
}

void AExecuteMacro::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    if (mUseParameter)
        searchee.Add(mParameter);
    searchee.AddUID(mMacroUID);
}

float AExecuteMacro::DoAction()
{
    mTracking.Release();
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(mMacroUID);
    if (!macro)
    {
        ThisActionFailed(QStringLiteral("Execute a Macro action failed to find the macro to execute"));
        return 0;
    }
    float timeSaved = 5;
    QString parameter = QStringLiteral("");
    if (mUseParameter)
    {
        float expansion = 0;
        parameter = TokenText::GetResult(mParameter, {.timeSaved = &expansion});
        timeSaved += expansion;
        if (parameter.isEmpty())
            parameter = kFakeEmptyParameter;
    }

    if (mAsynchronously)
    {
        // Its own execution, started once this tick is over; the macro may be gone by then.
        Platform::RunOnMainThread(
            [uid = mMacroUID, parameter]
            {
                if (MMacro* later = MMacroSerializedObject::FindMacroByUID(uid))
                    later->DoActionList(kDisplayInList, QStringLiteral("Execute Macro"),
                                        QStringLiteral("Execute Macro"), parameter);
            });
        return timeSaved;
    }

    // A macro that calls itself would otherwise nest until its time-out, many hours away.
    if (HExecuteActionListManager::ExecutingMacroCallDepth() > kMaximumMacroCallDepth)
    {
        ThisActionFailed(QVFormat("Execute a Macro action failed: macros may call each other at most %d deep",
                                  kMaximumMacroCallDepth));
        return 0;
    }
    mTracking.Start();
    macro->DoActionList(kDisplayHidden, QStringLiteral("Hide"), QStringLiteral("Hide"), parameter,
                        mTracking.Get());
    return timeSaved;
}

bool AExecuteMacro::IsActionCompleted()
{
    return !mTracking.IsExecuting();
}

void AExecuteMacro::ActionAborted()
{
    mTracking.CancelAndClear();
}

std::unique_ptr<HBaseAction> AExecuteMacro::NewExecuteMacroOrSubroutineFor(const QString& macroUID)
{
    const MMacro* macro = MMacroSerializedObject::FindMacroByUID(macroUID);
    if (macro && macro->GetSubroutineTriggerFromMacro())
    {
        auto subroutine = std::make_unique<AExecuteSubroutine>();
        subroutine->SetMacroUID(macroUID);
        return subroutine;
    }
    auto execute = std::make_unique<AExecuteMacro>();
    execute->SetParameter(QStringLiteral(""));
    execute->SetUseParameter(false);
    execute->SetMacroUID(macroUID);
    return execute;
}

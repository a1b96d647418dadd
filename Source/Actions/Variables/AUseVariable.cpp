#include "Actions/Variables/AUseVariable.h"

#include <cerrno>

#include "Actions/Framework/HExecutorInterface.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/ApplicationTarget.h"
#include "MFramework/UCGRemoteControl.h"
#include "MFramework/XAXApplicationElement.h"
#include "MFramework/XAXWindowElementList.h"
#include "MFramework/QVAudioDevices.h"
#include "Macros/WindowTitles.h"
#include "Platform/QVFormat.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/Calculate.h"
#include "XCAF/QVRRunningApplication.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{
const QString kUseVariableVariableKey = QStringLiteral("Variable");

// The rectangle text that calculations read as WINDOW.
QString RectangleText(QPointF position, QSizeF size)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(position.x())
        .arg(position.y())
        .arg(size.width())
        .arg(size.height());
}

std::optional<QString> VariableValue(const QString& name)
{
    const VariableInstanceInformation instance = VariableInstanceInformation::FromCurrent();
    if (!instance.HasMacroInstance())
        QVAssertFailed("instance.GetThisExecutionMacro()");
    return QVVariables::GetWithPassword(instance, name, QVVariables::AllowNil::Yes);
}

// The default output, set on a worker: the sound server may take a moment to answer.
void WriteOutputVolume(double value, unsigned long long token)
{
    const int status = QVAudioDevices::SetOutputVolume(value / 100);
    if (status == ENODEV)
        QVLog("always", "Setting the output volume is not available on this system");
    else if (status != 0)
        QVLog("always", "Use Variable to Set System Volume: the sound server refused the volume (error %d)",
              status);
    ThreadFinished::Finished(token);
}
} // namespace

QV_DEFINE_ACTION_MAKER(AUseVariable)
{
    Q_UNUSED(kind);
    return std::make_unique<AUseVariable>();
}

const PlistFields<AUseVariable>& AUseVariable::Fields()
{
    static const PlistFields<AUseVariable> fields{
        PlistKey<&AUseVariable::mAction>(QStringLiteral("Action"), kUseVariableActionTypes,
                                         PlistWrite::Always),
    };
    return fields;
}

void AUseVariable::LoadOtherKeys(const QVariantMap& dictionary)
{
    mVariable.LoadFromDictionary(dictionary, kUseVariableVariableKey, QStringLiteral("VarName"));
}

void AUseVariable::SaveOtherKeys(QVariantMap& dictionary) const
{
    mVariable.SaveToDictionary(dictionary, kUseVariableVariableKey);
}

void AUseVariable::CopyOtherMembers(const AUseVariable& from)
{
    if (!from.mMouseToken.IsFinished() || !from.mVolumeToken.IsFinished())
        QVAssertFailed("other.mToken == ThreadFinished::kNull");
    mVariable = from.mVariable;
}

QString AUseVariable::InternalGetActionDescriptionString() const
{
    // The keys are the enumerators' own names.
    static const char* const kEnumerators[] = {
        "kSetMouse",
        "kSetWindowPosition",
        "kSetWindowSize",
        "kSetWindowFrame",
        "kSetWindowByName",
        "kSetWindowByNameContains",
        "kSetWindowByNameMatches",
        "kSetApplicationByName",
        "kSetApplicationByNameContains",
        "kSetApplicationByNameMatches",
        "kSetSystemVolume",
    };
    const QString key = QStringLiteral("UseVariableActionType::") + QLatin1String(kEnumerators[mAction]);
    return QVFormat(qvr::localized(key), mVariable.GetName());
}

void AUseVariable::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mVariable.GetName());
}

float AUseVariable::DoAction()
{
    switch (mAction)
    {
    case kSetMouse:
    {
        double x = 0, y = 0;
        if (!Calculate::CalculateVariablePair(mVariable.GetName(), x, y))
        {
            ThisActionFailed(QVFormat("Use Variable to Set Mouse Location failed to evaluate variable %@",
                                      mVariable.GetName()));
            break;
        }
        const unsigned long long token = mMouseToken.Start();
        UCGRemoteControl::PostMouse(ApplicationTarget(),
                                    HExecutorInterface::Get().SafeGetThisExecutionGroup(), 0, QPointF(x, y),
                                    QPointF(x, y), true, 0, 0, false, token);
        break;
    }
    case kSetWindowPosition:
    case kSetWindowSize:
    case kSetWindowFrame:
        SetWindowGeometry();
        break;
    case kSetWindowByName:
    case kSetWindowByNameContains:
    case kSetWindowByNameMatches:
        SetWindowByName();
        break;
    case kSetApplicationByName:
    case kSetApplicationByNameContains:
    case kSetApplicationByNameMatches:
        SetApplicationByName();
        break;
    case kSetSystemVolume:
        SetSystemVolume();
        break;
    }
    return 0;
}

void AUseVariable::SetWindowGeometry()
{
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    const XAXWindowElement window =
        front ? XAXApplicationElement(*front).GetFocusedOrMainWindow() : XAXWindowElement();
    if (window.IsEmpty())
    {
        ThisActionFailed(QStringLiteral("Use Variable to Set Window cannot find window"));
        return;
    }
    QVariantMap context;
    QPointF position;
    QSizeF size;
    if (window.GetPosition(position) && window.GetSize(size))
        context.insert(QStringLiteral("WINDOW"), RectangleText(position, size));

    XAXWindowElement target = window;
    const QString& name = mVariable.GetName();
    double a = 0, b = 0, c = 0, d = 0;
    switch (mAction)
    {
    case kSetWindowPosition:
        if (!Calculate::CalculateVariablePair(name, a, b, &context))
            ThisActionFailed(
                QVFormat("Use Variable to Set Window Position failed to evaluate variable %@", name));
        else
            target.SetPosition(QPointF(a, b));
        break;
    case kSetWindowSize:
        if (!Calculate::CalculateVariablePair(name, a, b, &context))
            ThisActionFailed(
                QVFormat("Use Variable to Set Window Size failed to evaluate variable %@", name));
        else
            target.SetSize(QSizeF(a, b));
        break;
    default:
        // WINDOW is not offered to a whole frame.
        if (!Calculate::CalculateVariableQuad(name, a, b, c, d))
        {
            ThisActionFailed(
                QVFormat("Use Variable to Set Window Frame failed to evaluate variable %@", name));
            break;
        }
        // A window that a move takes to another screen may change its size: set both twice.
        target.SetPosition(QPointF(a, b));
        target.SetSize(QSizeF(c, d));
        target.SetPosition(QPointF(a, b));
        target.SetSize(QSizeF(c, d));
        break;
    }
}

void AUseVariable::SetWindowByName()
{
    const std::optional<QString> value = VariableValue(mVariable.GetName());
    const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
    if (value && front)
    {
        XAXWindowElementList windows{XAXApplicationElement(*front)};
        for (qint64 i = 0; i < windows.Count(); ++i)
        {
            XAXWindowElement& window = windows.GetValueAtIndex(i);
            const std::optional<QString> title = window.GetTitle(std::nullopt);
            if (!title)
                continue;
            bool matches = false;
            if (mAction == kSetWindowByName)
                matches = WindowTitleIsEqual(title, value);
            else if (mAction == kSetWindowByNameContains)
                matches = qvr::qvr_caseInsensitiveContainsString(*title, *value);
            else
                matches = WindowTitleIsMatchedByRegex(title, *value);
            if (matches)
            {
                window.SetMainWindow();
                return;
            }
        }
    }
    ThisActionFailed(
        QVFormat("Use Variable to Set Window By Name failed to for variable %@", mVariable.GetName()));
}

void AUseVariable::SetApplicationByName()
{
    const std::optional<QString> value = VariableValue(mVariable.GetName());
    const int method = mAction - kSetApplicationByName;
    const std::optional<QVRRunningApplication> match =
        value ? XRunningApplicationsList::FirstApplicationWithName(*value, method) : std::nullopt;
    if (!match)
    {
        ThisActionFailed(QVFormat("Use Variable to Set Application By Name failed to for variable %@",
                                  mVariable.GetName()));
        return;
    }
    if (!match->activateOneWindow())
        QVAssertFailed("[match activateOneWindow]");
}

void AUseVariable::SetSystemVolume()
{
    double value = 0;
    if (!Calculate::CalculateVariable(mVariable.GetName(), value))
    {
        ThisActionFailed(
            QVFormat("Use Variable to Set System Volume failed to for variable %@", mVariable.GetName()));
        return;
    }
    if (!mVolumeToken.IsFinished())
        QVAssertFailed("mToken == ThreadFinished::kNull");
    const unsigned long long token = mVolumeToken.Start();
    Platform::XDispatchQueue::Global().Async([value, token] { WriteOutputVolume(value, token); });
}

bool AUseVariable::IsActionCompleted()
{
    return mMouseToken.IsFinished() && mVolumeToken.IsFinished();
}

void AUseVariable::ActionAborted()
{
    mMouseToken.AbandonToken();
    mVolumeToken.AbandonToken();
}

void AUseVariable::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mVariable.UpdateToDefaultValues(forNewAction);
}

#include "Actions/Prompts/AAlert.h"

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Defines/QVSound.h"
#include "Defines/QVVariables.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XAlias.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kAlertTitleKey = QStringLiteral("Title");
const QString kAlertTextKey = QStringLiteral("Text");
const QString kAlertSoundPathKey = QStringLiteral("SoundPath");

void SetAlertButton(const QString& text)
{
    QVVariables::SetExecutionGroupSpecialValue(VariableInstanceInformation::FromCurrent(), kQVVariablesAlertButton,
                                               text);
}
} // namespace

QV_DEFINE_ACTION_MAKER(AAlert)
{
    Q_UNUSED(kind);
    return std::make_unique<AAlert>();
}

const PlistFields<AAlert>& AAlert::Fields()
{
    static const PlistFields<AAlert> fields{
        PlistKey<&AAlert::mSoundPath>(kAlertSoundPathKey, QStringLiteral(""), PlistWrite::Always),
    };
    return fields;
}

void AAlert::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (const std::optional<QString> title = PlistString(dictionary.value(kAlertTitleKey)))
        mTitle = *title;
    const std::optional<QString> text = PlistString(dictionary.value(kAlertTextKey));
    if (!text)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"Text\"), newString )"));
    mText = *text;
}

void AAlert::SaveOtherKeys(QVariantMap& dictionary) const
{
    dictionary.insert(kAlertTitleKey, mTitle);
    dictionary.insert(kAlertTextKey, mText);
}

QString AAlert::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("hkAlertTitle")), mTitle);
}

void AAlert::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mTitle);
    searchee.Add(mText);
}

QStringList AAlert::GetAddActionByNameExtraSearchString() const
{
    return {QStringLiteral("dialog"), QStringLiteral("window")};
}

const QString& AAlert::DefaultSoundName()
{
    static const QString name = QStringLiteral("DefaultSoundName");
    return name;
}

QVResult<void> AAlert::PlaySoundFile(const QString& path)
{
    // Played and held until a second after its end; the alert shows whether or not it plays.
    auto sound = QVSound::FromFile(XAlias::ExpandTilde(path));
    if (!sound)
    {
        QVLog("always", "Alert: cannot play %@: %@", path, sound.error());
        return QVFailure(sound.error());
    }
    qvr::playAsyncronouslyAndHoldUntilFinished(sound.value());
    return {};
}

float AAlert::DoAction()
{
    SetAlertButton(QString());
    if (!mSoundPath.isEmpty())
    {
        if (mSoundPath == DefaultSoundName())
            XErrorHandler::PlayAlertSound();
        else
            (void)PlaySoundFile(mSoundPath);
    }
    float textEstimate = 0;
    float titleEstimate = 0;
    HAlertContents contents;
    contents.title = TokenText::GetResult(mTitle, {.timeSaved = &titleEstimate});
    contents.explanation = TokenText::GetResult(mText, {.timeSaved = &textEstimate});
    contents.button1 = qvr::localized(QStringLiteral("AlertContinueButton"));
    contents.button2 = qvr::localized(QStringLiteral("AlertStopButton"));
    contents.nextEngineWindow = HExecuteActionListManager::ExecutingNextEngineWindow();
    HExecuteActionListManager::ClearExecutingNextEngineWindow();
    auto alert = HEngineWindows::Get().NewAlert(contents);
    if (!alert)
    {
        // Nothing to wait for: IsActionCompleted answers at once with no button pressed.
        RecordFailure(alert.error());
        return textEstimate + 5;
    }
    mAlert = alert->get();
    mController.Set(std::move(*alert));
    return textEstimate + 5;
}

HAlertWindowController* AAlert::Alert() const
{
    return mController.IsEmpty() ? nullptr : mAlert;
}

bool AAlert::IsActionCompleted()
{
    HAlertWindowController* alert = Alert();
    if (alert && !alert->IsComplete())
        return false;
    if (alert && alert->ResultButton() == 2)
    {
        SetAlertButton(alert->Button2Text());
        HExecuteActionListManager::CancelThisExecutionGroup(GetActionUID(),
                                                            qvr::localized(QStringLiteral("UserCanceledAction")));
    }
    else if (alert)
        SetAlertButton(alert->Button1Text());
    mController.Destroy();
    mAlert = nullptr;
    return true;
}

void AAlert::ActionAborted()
{
    mController.Destroy();
    mAlert = nullptr;
}

void AAlert::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    if (forNewAction || mTitle.isEmpty())
    {
        mTitle = qvr::localized(QStringLiteral("kAlertDefaultTitle"));
        mText = qvr::localized(QStringLiteral("kAlertDefaultText"));
    }
}

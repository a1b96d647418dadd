#include "Actions/Clipboard/ASetClipboardToText.h"

#include "Actions/Executor/DisplayResults.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
const QString kTextKey = QStringLiteral("Text");
const QString kStyledTextKey = QStringLiteral("StyledText");
const QString kSetClipboardToTextTargetPrefix = QStringLiteral("Target");
} // namespace

QV_DEFINE_ACTION_MAKER(ASetClipboardToText)
{
    Q_UNUSED(kind);
    return std::make_unique<ASetClipboardToText>();
}

ASetClipboardToText::ASetClipboardToText()
{
    TakeFieldDefaults();
}

const PlistFields<ASetClipboardToText>& ASetClipboardToText::Fields()
{
    static const PlistFields<ASetClipboardToText> fields{
        PlistKey<&ASetClipboardToText::mJustDisplay>(QStringLiteral("JustDisplay"), false, PlistWrite::Always),
        PlistKey<&ASetClipboardToText::mProcessingMode>(QStringLiteral("ProcessingMode"), kTokenTextProcessingModes),
    };
    return fields;
}

void ASetClipboardToText::CopyOtherMembers(const ASetClipboardToText& from)
{
    mText = from.mText;
    mTarget = from.mTarget;
}

void ASetClipboardToText::SaveOtherKeys(QVariantMap& dictionary) const
{
    mText.SaveToDictionary(dictionary, kTextKey, kStyledTextKey);
    mTarget.SaveToDictionary(dictionary, kSetClipboardToTextTargetPrefix);
}

void ASetClipboardToText::LoadOtherKeys(const QVariantMap& dictionary)
{
    mText.InitializeFromDictionary(dictionary, kTextKey, kStyledTextKey);
    mTarget.InitializeFromDictionary(dictionary, kSetClipboardToTextTargetPrefix);
}

QString ASetClipboardToText::GetActionDescriptionShortString() const
{
    const QString kind = qvr::localized(mText.IsStyled() ? QStringLiteral("aSetClipboardToText_StyledText")
                                                         : QStringLiteral("aSetClipboardToText_Text"));
    return QVFormat(qvr::localized(QStringLiteral("aSetClipboardToText_DescriptionFormat")).toUtf8().constData(),
                    mTarget.GetDisplayName(), kind);
}

QString ASetClipboardToText::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QStringLiteral("aSetClipboardToText_DescriptionExtendedFormat")).toUtf8().constData(),
        GetActionDescriptionShortString(), qvr::qvr_summaryText(mText.GetString(), 50));
}

void ASetClipboardToText::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mText.AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
}

float ASetClipboardToText::DoAction()
{
    QVStyledText text = mText.CopyMutableAttributedString();
    const bool plain = text.wasPlainText();
    const float timeSaved = TokenText::Process(text, mProcessingMode, kNo);
    if (mJustDisplay)
    {
        DisplayResults::Display(kDisplayResultsWindow,
                                qvr::localized(QStringLiteral("aSetClipboardToText_DisplayTitle")), text);
        return timeSaved;
    }
    if (const QVResult<void> written = mTarget.WriteClipboardDataSet(plain, text); !written)
        ThisActionFailed(QVFormat("Set Clipboard To Text failed to write result with error %@", written.error()));
    return timeSaved;
}

void ASetClipboardToText::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}

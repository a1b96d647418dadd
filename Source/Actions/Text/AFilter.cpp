#include "Actions/Text/AFilter.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kActionKey = QStringLiteral("Action");
} // namespace

QV_DEFINE_ACTION_MAKER(AFilter)
{
    Q_UNUSED(kind);
    return std::make_unique<AFilter>();
}

AFilter::AFilter()
{
    TakeFieldDefaults();
}

const PlistFields<AFilter>& AFilter::Fields()
{
    static const PlistFields<AFilter> fields{
        PlistKey<&AFilter::mFilter>(kActionKey, kFilterActionFilters, PlistWrite::Always),
    };
    return fields;
}

void AFilter::SaveOtherKeys(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, false);
    mDestination.SaveToDictionary(dictionary, false);
}

void AFilter::LoadOtherKeys(const QVariantMap& dictionary)
{
    mSource.InitializeFromDictionary(dictionary, false);
    mDestination.InitializeFromDictionary(dictionary, false);
}

void AFilter::CopyOtherMembers(const AFilter& from)
{
    mSource = from.mSource;
    mDestination = from.mDestination;
}

float AFilter::DoAction()
{
    const ActionTextResult source = mSource.GetSourceResult(mDestination.WantsPlainText(mSource.GetSourceType()));
    if (!source.text || !source.attributedText)
    {
        ThisActionFailed(QStringLiteral("Filter action failed to get source"));
        return 0;
    }
    QVStyledText text = *source.attributedText;
    const float credit = FilterText::Process(mFilter, &text);
    const QVResult<void> set = mDestination.SetFromAttributedString(mSource, text);
    if (!set)
        ThisActionFailed(QVFormat("Filter action failed to set result with error %@", set.error()));
    return credit;
}

QString AFilter::GetTransformationResult(float* credit, QString* message) const
{
    if (message)
        message->clear();
    return FilterText::GetResult(mFilter, mSource.GetSourceResult(true).alwaysText, credit);
}

std::optional<QString> AFilter::GetTransformationResult(CalculateError* error, float* credit, QString* message) const
{
    if (error)
        *error = CalculateError();
    if (message)
        message->clear();
    if (mSource.AvailableInEditor() != ActionTextEither::EditorAvailability::kAvailable)
        return std::nullopt;
    return FilterText::GetResult(mFilter, mSource.SafeGetSourceResult(true).alwaysText, credit);
}

QString AFilter::GetVariableValue() const
{
    if (mSource.AvailableInEditor() != ActionTextEither::EditorAvailability::kAvailable)
        return qvr::localized(QStringLiteral("kNotAvailableInEditor"));
    return mSource.SafeGetSourceResult(true).alwaysText;
}

QString AFilter::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvFilterActionName")),
                    mSource.GetActionDescriptionString().value_or(QString()), FilterText::GetDescription(mFilter));
}

XIcon AFilter::GetActionXIcon() const
{
    return mSource.GetXIcon();
}

void AFilter::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    mDestination.AddMatchStrings(searchee);
}

void AFilter::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mSource.UpdateClipboardReference(forNewAction);
    mDestination.UpdateClipboardReference(forNewAction);
}

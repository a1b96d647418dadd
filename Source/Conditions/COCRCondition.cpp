#include "Conditions/COCRCondition.h"

#include "Actions/Sources/AOCRImageExecutionInfo.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "MFramework/TesseractData.h"

namespace
{
// The evaluation's state when there is nothing to recognise: an absent text, or a source
// that could not be read at all.
class NoImage : public HBaseExecutionInfo
{
public:
    explicit NoImage(bool unreadable) : mUnreadable(unreadable) {}
    bool mUnreadable;
};
} // namespace

COCRCondition::COCRCondition()
{
    mImageSource.SetType(ActionImageSourceType::SystemClipboard);
}

const PlistFields<COCRCondition>& COCRCondition::Fields()
{
    static const PlistFields<COCRCondition> fields{
        PlistKey<&COCRCondition::mLanguage>(QStringLiteral("Language"), QString(), PlistWrite::Always)
            .ReadWith(
                [](COCRCondition& condition, const QVariant& value) {
                    condition.mLanguage =
                        PlistString(value).value_or(AOCRImageExecutionInfo::DefaultLanguage());
                }),
        PlistKey<&COCRCondition::mOperator>(QStringLiteral("OCRConditionType"), kGenericConditionTypes,
                                            PlistWrite::Always, kGenericConditionIsNotEmpty),
        PlistKey<&COCRCondition::mValue>(QStringLiteral("ConditionResult"), QString(), PlistWrite::Always)
            .SavedWhen([](const COCRCondition& condition)
                       { return GenericCondition(condition.mOperator).RequiresValue(); }),
    };
    return fields;
}

void COCRCondition::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    mImageSource.SaveToDictionary(dictionary);
    Fields().Save(*this, dictionary);
}

void COCRCondition::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mImageSource.InitializeFromDictionary(dictionary);
    Fields().Load(*this, dictionary);
}

int COCRCondition::CompareWithSame(const CBaseCondition& base) const
{
    const auto& other = static_cast<const COCRCondition&>(base);
    if (const int order = ConditionSupport::CompareValue(mOperator, other.mOperator))
        return order;
    if (const int order = mImageSource.CompareWithSame(other.mImageSource))
        return order;
    if (const int order = ConditionSupport::CompareText(mLanguage, other.mLanguage))
        return order;
    return GenericCondition(mOperator).RequiresValue() ? ConditionSupport::CompareText(mValue, other.mValue)
                                                       : 0;
}

void COCRCondition::ConditionTestStart(ConditionExecutionSlot& slot)
{
    slot.reset();
    QString error;
    const std::optional<QVImage> image = AOCRImageExecutionInfo::ImageForSource(mImageSource, error);
    if (!error.isEmpty())
        QVLog("always", "OCR Condition got error: %@", error);
    if (image)
    {
        const QString language = mLanguage.isEmpty() ? AOCRImageExecutionInfo::DefaultLanguage() : mLanguage;
        slot = std::make_unique<AOCRImageExecutionInfo>(language, *image);
        return;
    }
    // An empty clipboard holds no text; a screen that cannot be captured says nothing at all.
    slot = std::make_unique<NoImage>(mImageSource.GetType() == ActionImageSourceType::Screen);
}

bool COCRCondition::ConditionTestCompleted(ConditionExecutionSlot& slot)
{
    auto* info = dynamic_cast<AOCRImageExecutionInfo*>(slot.get());
    return !info || info->IsOCRCompleted();
}

void COCRCondition::ConditionTestAbort(ConditionExecutionSlot& slot)
{
    slot.reset();
}

bool COCRCondition::ConditionTrue(ConditionExecutionSlot& slot)
{
    std::optional<QString> text;
    bool unreadable = false;
    // A failed reading reads "BAD", its reason beside it.
    if (const auto* info = dynamic_cast<const AOCRImageExecutionInfo*>(slot.get()))
    {
        text = info->RecognisedText();
        if (info->Failure())
            QVLog("always", "OCR Condition could not read the image's text: %@", *info->Failure());
    }
    else if (const auto* none = dynamic_cast<const NoImage*>(slot.get()))
        unreadable = none->mUnreadable;
    slot.reset();
    if (unreadable)
    {
        QVLog("always", "%@", QStringLiteral("OCR Condition could not read the image's text"));
        return false;
    }
    return GenericCondition(mOperator).ConditionMatches(text, mValue, true, true);
}

bool COCRCondition::ConditionTrue()
{
    QVAssertText(false, "ConditionTrue needs the execution information");
    return true;
}

QString COCRCondition::GetDescription() const
{
    return ConditionSupport::LocalizedFormat(
        "cOCR_LongDescriptionFormat",
        GenericCondition(mOperator).GetDescription(mValue, 0, GenericCondition::kAddResult));
}

void COCRCondition::AddMatchStrings(StringSearchee& searchee) const
{
    CBaseCondition::AddMatchStrings(searchee);
    mImageSource.AddMatchStrings(searchee);
}

void COCRCondition::UpdateToDefaultValues(bool forNewAction)
{
    mImageSource.UpdateClipboardReference(forNewAction);
    mLanguage = TesseractData::UpdateToDefaultValues(forNewAction, mLanguage);
}

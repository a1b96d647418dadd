#include "Actions/Text/ASubstring.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kRangeTypeKey = QStringLiteral("StringRangeType");
const QString kDeleteKey = QStringLiteral("Delete");
const QString kFirstKey = QStringLiteral("First");
const QString kSecondKey = QStringLiteral("Second");
} // namespace

QV_DEFINE_ACTION_MAKER(ASubstring)
{
    Q_UNUSED(kind);
    return std::make_unique<ASubstring>();
}

ASubstring::ASubstring()
{
    TakeFieldDefaults();
}

const PlistFields<ASubstring>& ASubstring::Fields()
{
    static const PlistFields<ASubstring> fields{
        PlistKey<&ASubstring::mRangeType>(kRangeTypeKey, kStringRangeTypes, PlistWrite::Always,
                                          StringRangeType::kRange),
        PlistKey<&ASubstring::mDelete>(kDeleteKey, false, PlistWrite::Always),
        PlistKey<&ASubstring::mFirst>(kFirstKey, QStringLiteral("2"), PlistWrite::Always),
        PlistKey<&ASubstring::mSecond>(kSecondKey, QStringLiteral("4"), PlistWrite::Always),
    };
    return fields;
}

void ASubstring::SaveOtherKeys(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, false);
    mDestination.SaveToDictionary(dictionary, false);
}

void ASubstring::LoadOtherKeys(const QVariantMap& dictionary)
{
    if (!kStringRangeTypes.Find(dictionary.value(kRangeTypeKey)))
        QVThrow(QStringLiteral("Substring action without a known StringRangeType"));
    mSource.InitializeFromDictionary(dictionary, false);
    mDestination.InitializeFromDictionary(dictionary, false);
}

void ASubstring::CopyOtherMembers(const ASubstring& from)
{
    mSource = from.mSource;
    mDestination = from.mDestination;
}

float ASubstring::DoAction()
{
    const ActionTextResult source = mSource.GetSourceResult(mDestination.WantsPlainText(mSource.GetSourceType()));
    if (!source.text || !source.attributedText)
    {
        ThisActionFailed(QStringLiteral("Substring failed to get source"));
        return 5;
    }
    QVStyledText text = *source.attributedText;
    QVRange range;
    if (!StringRange::FindMatch(range, mRangeType, text.String(), mFirst, mSecond))
    {
        ThisActionFailed(QVFormat("Substring action failed to get range for expressions %@ and %@", mFirst, mSecond));
        return 5;
    }
    if (mDelete)
        text.Replace(range, QString(), QVTextAttributes());
    else
    {
        text.Replace(QVRange{range.end(), text.Length() - range.end()}, QString(), QVTextAttributes());
        text.Replace(QVRange{0, range.location}, QString(), QVTextAttributes());
    }
    const QVResult<void> set = mDestination.SetFromAttributedString(mSource, text);
    if (!set)
        ThisActionFailed(QVFormat("Substring action failed to set result with error %@", set.error()));
    return 5;
}

QString ASubstring::InternalGetActionDescriptionString() const
{
    return QVFormat(qvr::localized(QStringLiteral("qvSubstringActionName")),
                    mSource.GetActionDescriptionString().value_or(QString()));
}

XIcon ASubstring::GetActionXIcon() const
{
    return mSource.GetXIcon();
}

void ASubstring::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    mDestination.AddMatchStrings(searchee);
    const int values = StringRange::CountTypeValues(mRangeType);
    if (values >= 1)
        searchee.Add(mFirst);
    if (values >= 2)
        searchee.Add(mSecond);
}

void ASubstring::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mSource.UpdateToDefaultValues(forNewAction);
    mDestination.UpdateClipboardReference(forNewAction);
}

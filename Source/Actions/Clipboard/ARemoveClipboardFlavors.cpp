#include "Actions/Clipboard/ARemoveClipboardFlavors.h"

#include "MFramework/XClipboardDataSet.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
const QString kRemoveClipboardFlavorsTargetPrefix = QStringLiteral("Target");
constexpr float kRemoveClipboardFlavorsCredit = 5;
} // namespace

QV_DEFINE_ACTION_MAKER(ARemoveClipboardFlavors)
{
    Q_UNUSED(kind);
    return std::make_unique<ARemoveClipboardFlavors>();
}

ARemoveClipboardFlavors::ARemoveClipboardFlavors()
{
    TakeFieldDefaults();
}

const PlistFields<ARemoveClipboardFlavors>& ARemoveClipboardFlavors::Fields()
{
    static const PlistFields<ARemoveClipboardFlavors> fields{
        PlistKey<&ARemoveClipboardFlavors::mText>(QStringLiteral("Text"), QString(), PlistWrite::Always),
        PlistKey<&ARemoveClipboardFlavors::mProcessingMode>(QStringLiteral("ProcessingMode"),
                                                            kTokenTextProcessingModes),
        PlistKey<&ARemoveClipboardFlavors::mRemoveMode>(QStringLiteral("RemoveMode"), kClipboardFlavorsRemoveModes),
    };
    return fields;
}

void ARemoveClipboardFlavors::CopyOtherMembers(const ARemoveClipboardFlavors& from)
{
    mTarget = from.mTarget;
}

void ARemoveClipboardFlavors::SaveOtherKeys(QVariantMap& dictionary) const
{
    mTarget.SaveToDictionary(dictionary, kRemoveClipboardFlavorsTargetPrefix);
}

void ARemoveClipboardFlavors::LoadOtherKeys(const QVariantMap& dictionary)
{
    mTarget.InitializeFromDictionary(dictionary, kRemoveClipboardFlavorsTargetPrefix);
}

QString ARemoveClipboardFlavors::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QStringLiteral("aRemoveClipboardFlavors_DescriptionExtendedFormat")).toUtf8().constData(),
        mTarget.GetDisplayName());
}

void ARemoveClipboardFlavors::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    searchee.Add(mText);
    mTarget.AddMatchStrings(searchee);
}

std::optional<std::set<QString>> ARemoveClipboardFlavors::FlavorNames(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    std::set<QString> names;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u',' || text[i] == u'\r' || text[i] == u'\n')
        {
            const QString piece = text.mid(start, i - start).trimmed();
            if (!piece.isEmpty())
                names.insert(piece);
            start = i + 1;
        }
    return names;
}

float ARemoveClipboardFlavors::DoAction()
{
    float timeSaved = 0;
    const QString text = TokenText::GetResult(mText, {.mode = mProcessingMode, .timeSaved = &timeSaved});
    const std::optional<std::set<QString>> names = FlavorNames(text);
    if (!names)
    {
        ThisActionFailed(QStringLiteral("Remove Clipboard Flavors failed with no flavors"));
        return timeSaved;
    }
    const auto dataSet = mTarget.GetClipboardDataSet();
    if (!dataSet)
    {
        ThisActionFailed(QStringLiteral("Remove Clipboard Flavors cannot get target"));
        return timeSaved;
    }
    size_t total = 0;
    size_t matched = 0;
    std::set<QString> kept;
    dataSet->ApplyBlock(
        [&](const QString& type, const QByteArray&)
        {
            ++total;
            const bool listed = names->count(type) > 0;
            matched += listed ? 1 : 0;
            if (listed == (mRemoveMode == kClipboardFlavorsRemoveExcept))
                kept.insert(type);
        });
    QVAssertText(total > 0, "total > 0");
    if ((mRemoveMode == kClipboardFlavorsRemoveExcept && matched == 0) ||
        (mRemoveMode == kClipboardFlavorsRemove && matched == total))
    {
        ThisActionFailed(QStringLiteral("Remove Clipboard Flavors failed because it would remove all flavors"));
        return timeSaved;
    }
    if (const QVResult<void> written = mTarget.WriteClipboardDataSet(XClipboardDataSet::MakeShared(dataSet, kept));
        !written)
        ThisActionFailed(QVFormat("Remove Clipboard Flavors failed to write result with error %@", written.error()));
    return timeSaved + kRemoveClipboardFlavorsCredit;
}

void ARemoveClipboardFlavors::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mTarget.UpdateToDefaultValues(forNewAction);
}

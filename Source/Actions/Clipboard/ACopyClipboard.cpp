#include "Actions/Clipboard/ACopyClipboard.h"

#include "Actions/Sources/ClipboardReference.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
const QString kSourcePrefix = QStringLiteral("Source");
const QString kTargetPrefix = QStringLiteral("Target");
constexpr float kCredit = 5;
} // namespace

QV_DEFINE_ACTION_MAKER(ACopyClipboard)
{
    Q_UNUSED(kind);
    return std::make_unique<ACopyClipboard>();
}

ACopyClipboard::ACopyClipboard()
{
    if (const auto first = CSClipboardDomain::GetAlphabeticallyFirstClipDataSet())
        mSource.SetFromCSClipboardDataSet(first);
}

std::unique_ptr<ACopyClipboard> ACopyClipboard::FromNamedClipboard(const ClipboardReference& named, bool toNamed,
                                                                   const QVariantMap& dictionary)
{
    auto copy = std::make_unique<ACopyClipboard>();
    copy->ResetBaseProperties(dictionary);
    ClipboardReference reference(named);
    reference.UpdateClipboardReference(false);
    const auto clip = reference.GetOrCreateClipboardDataSet();
    if (toNamed)
    {
        copy->mSource = ClipboardTarget();
        if (clip)
            copy->mTarget.SetFromCSClipboardDataSet(clip);
    }
    else if (clip)
        copy->mSource.SetFromCSClipboardDataSet(clip);
    return copy;
}

const PlistFields<ACopyClipboard>& ACopyClipboard::Fields()
{
    static const PlistFields<ACopyClipboard> fields{};
    return fields;
}

void ACopyClipboard::CopyOtherMembers(const ACopyClipboard& from)
{
    mSource = from.mSource;
    mTarget = from.mTarget;
}

void ACopyClipboard::SaveOtherKeys(QVariantMap& dictionary) const
{
    mSource.SaveToDictionary(dictionary, kSourcePrefix);
    mTarget.SaveToDictionary(dictionary, kTargetPrefix);
}

void ACopyClipboard::LoadOtherKeys(const QVariantMap& dictionary)
{
    mSource.InitializeFromDictionary(dictionary, kSourcePrefix);
    mTarget.InitializeFromDictionary(dictionary, kTargetPrefix);
}

QString ACopyClipboard::InternalGetActionDescriptionString() const
{
    if (mSource == mTarget)
        return qvr::localized(QStringLiteral("aCopyClipboardNothing"));
    return QVFormat(qvr::localized(QStringLiteral("aCopyClipboard")).toUtf8().constData(), mSource.GetDisplayName(),
                    mTarget.GetDisplayName());
}

void ACopyClipboard::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mSource.AddMatchStrings(searchee);
    mTarget.AddMatchStrings(searchee);
}

float ACopyClipboard::DoAction()
{
    const auto dataSet = mSource.GetClipboardDataSet();
    if (!dataSet)
    {
        ThisActionFailed(QStringLiteral("Copy Clipboard failed to read source"));
        return kCredit;
    }
    if (const QVResult<void> written = mTarget.WriteClipboardDataSet(dataSet); !written)
        ThisActionFailed(QVFormat("Copy Clipboard failed to write result with error %@", written.error()));
    return kCredit;
}

void ACopyClipboard::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mSource.UpdateToDefaultValues(forNewAction);
    mTarget.UpdateToDefaultValues(forNewAction);
}

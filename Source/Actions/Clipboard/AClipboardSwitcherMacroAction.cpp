#include "Actions/Clipboard/AClipboardSwitcherMacroAction.h"

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"

namespace
{
constexpr PlistEnum<ACutCopyPasteType> kKinds{kACutCopyPasteTypeNames, kACutCopyPastePaste};
const QString kNameKey = QStringLiteral("Name");
const QString kDisplayNameKey = QStringLiteral("RedundandDisplayName");
} // namespace

QV_DEFINE_ACTION_MAKER(AClipboardSwitcherMacroAction)
{
    Q_UNUSED(kind);
    return std::make_unique<AClipboardSwitcherMacroAction>();
}

const PlistFields<AClipboardSwitcherMacroAction>& AClipboardSwitcherMacroAction::Fields()
{
    static const PlistFields<AClipboardSwitcherMacroAction> fields{
        PlistKey<&AClipboardSwitcherMacroAction::mKind>(QStringLiteral("Action"), kKinds, PlistWrite::Always),
    };
    return fields;
}

void AClipboardSwitcherMacroAction::LoadOtherKeys(const QVariantMap& dictionary)
{
    mClipboard.InitializeFromDictionary(dictionary, kNameKey, kDisplayNameKey);
}

void AClipboardSwitcherMacroAction::SaveOtherKeys(QVariantMap& dictionary) const
{
    mClipboard.SaveToDictionary(dictionary, kNameKey, kDisplayNameKey);
}

void AClipboardSwitcherMacroAction::CopyOtherMembers(const AClipboardSwitcherMacroAction& from)
{
    mClipboard = from.mClipboard;
    mWait = from.mWait;
}

QString AClipboardSwitcherMacroAction::InternalGetActionDescriptionString() const
{
    const QString key =
        QStringLiteral("aCSMacroAction_%1Format").arg(QLatin1String(kACutCopyPasteTypeNames[mKind]));
    return QVFormat(qvr::localized(key), mClipboard.GetClipboardName());
}

QString AClipboardSwitcherMacroAction::GetNewActionTitle() const
{
    return qvr::localized(
        QStringLiteral("aCSMacroAction_%1Title").arg(QLatin1String(kACutCopyPasteTypeNames[mKind])));
}

void AClipboardSwitcherMacroAction::AddMatchStrings(StringSearchee& searchee) const
{
    HBaseAction::AddMatchStrings(searchee);
    mClipboard.AddMatchStrings(searchee);
}

float AClipboardSwitcherMacroAction::DoAction()
{
    mWait.Reset();
    const QUuid group = HExecutorInterface::Get().SafeGetThisExecutionGroup();
    sClipboardDelay = HDelayPreference::Get(HDelayPreference::Clipboard, group);
    mClipboard.UpdateClipboardReference(false);
    const std::shared_ptr<CSClipboardDataSet> clip = mClipboard.GetOrCreateClipboardDataSet();
    if (!clip)
        return 0;
    if (mKind == kACutCopyPastePaste)
    {
        XClipboardHistory::PlaceInClipboard(clip->GetClipboardDataSet(), false);
        mWait.Start(mKind, group, 0);
        return 20;
    }
    mWait.Start(mKind, group, XClipboardHistory::ClipboardSeed());
    return 0;
}

bool AClipboardSwitcherMacroAction::IsActionCompleted()
{
    return mWait.Poll(XClipboardHistory::ClipboardSeed(), sClipboardDelay,
                      [this]
                      {
                          if (const auto clip = mClipboard.GetOrCreateClipboardDataSet())
                          {
                              clip->SetClipboardDataSet(XClipboardHistory::Get(0));
                              CSClipboardDomain::SaveClipData(QStringLiteral("EngineAction"));
                          }
                      });
}

void AClipboardSwitcherMacroAction::UpdateToDefaultValues(bool forNewAction)
{
    UpdateActionUID();
    mClipboard.UpdateClipboardReference(forNewAction);
}

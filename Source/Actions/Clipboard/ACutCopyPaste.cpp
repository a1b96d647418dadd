#include "Actions/Clipboard/ACutCopyPaste.h"

#include "Actions/Executor/HDelayPreference.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "MFramework/XClipboardHistory.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace
{
constexpr PlistEnum<ACutCopyPasteType> kCutCopyPasteKinds{kACutCopyPasteTypeNames, kACutCopyPasteCopy};
} // namespace

QV_DEFINE_ACTION_MAKER(ACutCopyPaste)
{
    Q_UNUSED(kind);
    return std::make_unique<ACutCopyPaste>();
}

const PlistFields<ACutCopyPaste>& ACutCopyPaste::Fields()
{
    static const PlistFields<ACutCopyPaste> fields{
        PlistKey<&ACutCopyPaste::mKind>(QStringLiteral("Action"), kCutCopyPasteKinds, PlistWrite::Always),
    };
    return fields;
}

QString ACutCopyPaste::InternalGetActionDescriptionString() const
{
    return qvr::localized(
        QStringLiteral("aACutCopyPaste_%1Title").arg(QLatin1String(kACutCopyPasteTypeNames[mKind])));
}

QString ACutCopyPaste::GetNewActionTitle() const
{
    return InternalGetActionDescriptionString();
}

float ACutCopyPaste::DoAction()
{
    mWait.Reset();
    const QUuid group = HExecutorInterface::Get().SafeGetThisExecutionGroup();
    sClipboardDelay = HDelayPreference::Get(HDelayPreference::Clipboard, group);
    const int64_t seed =
        mKind == kACutCopyPastePaste ? 0 : XClipboardHistory::ClipboardSeedIncludingIgnored();
    mWait.Start(mKind, group, seed);
    return mKind == kACutCopyPastePaste ? 1 : 0;
}

bool ACutCopyPaste::IsActionCompleted()
{
    return mWait.Poll(XClipboardHistory::ClipboardSeedIncludingIgnored(), sClipboardDelay, [] {});
}

#include "MFramework/ClipboardTarget.h"

#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVStyledText.h"

QVResult<void> ClipboardTarget::WriteClipboardDataSet(bool plainOnly, const QVStyledText& text) const
{
    const auto set = XClipboardDataSet::MakeShared(plainOnly ? QVStyledText::FromPlain(text.String()) : text);
    switch (mKind)
    {
    case kTriggerClipboard:
        return TriggerClipboard::SetFromClipboardDataSet(set);
    case kNamedClipboard:
        if (const auto clip = CSClipboardDomain::GetClipDataSetByUID(mUID))
        {
            clip->SetClipboardDataSet(set);
            return {};
        }
        return QVFailure(QVFormat("could not find named clipboard %@", mUID));
    case kSystemClipboard:
    default:
        XClipboardHistory::PlaceInClipboard(set, false);
        return {};
    }
}

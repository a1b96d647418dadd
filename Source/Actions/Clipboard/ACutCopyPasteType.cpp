#include "Actions/Clipboard/ACutCopyPasteType.h"

#include "MFramework/ApplicationTarget.h"
#include "MFramework/UCGRemoteControl.h"
#include "Platform/Clock.h"

char16_t CutCopyPasteKey(ACutCopyPasteType kind)
{
    switch (kind)
    {
    case kACutCopyPasteCut:
        return u'x';
    case kACutCopyPasteCopy:
        return u'c';
    case kACutCopyPastePaste:
        break;
    }
    return u'v';
}

void CutCopyPasteWait::Start(ACutCopyPasteType kind, const QUuid& group, int64_t seed)
{
    mSeed = seed;
    UCGRemoteControl::SimulateCommandKey(ApplicationTarget(), group, CutCopyPasteKey(kind), 0);
    mState = kind == kACutCopyPastePaste ? kAfterPaste : kUntilChanged;
    mStartTime = Now();
}

double CutCopyPasteWait::Now() const
{
    return Platform::Clock::Get().EventTime();
}

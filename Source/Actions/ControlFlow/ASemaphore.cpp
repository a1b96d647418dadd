#include "Actions/ControlFlow/ASemaphore.h"

#include "Actions/Sources/ActionSemaphore.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kSemaphoreActionKey = QStringLiteral("SemaphoreAction");
const QString kSemaphoreNameKey = QStringLiteral("SemaphoreName");
} // namespace

QV_DEFINE_ACTION_MAKER(ASemaphore)
{
    Q_UNUSED(kind);
    return std::make_unique<ASemaphore>();
}

const PlistFields<ASemaphore>& ASemaphore::Fields()
{
    static const PlistFields<ASemaphore> fields{
        PlistKey<&ASemaphore::mKind>(kSemaphoreActionKey, kSemaphoreActions, PlistWrite::Always),
        // A stored action without a name has the empty one, unlike a new action.
        PlistKey<&ASemaphore::mName>(kSemaphoreNameKey, QStringLiteral(""), PlistWrite::Always)
            .ForNew(QStringLiteral("Semaphore Name")),
    };
    return fields;
}

QString ASemaphore::GetActionTitle() const
{
    return qvr::localized(QVFormat("hkSemaphore%@Title", kSemaphoreActions.StoredName(mKind)));
}

QString ASemaphore::InternalGetActionDescriptionString() const
{
    return QVFormat(
        qvr::localized(QVFormat("hkSemaphore%@_DescriptionFormat", kSemaphoreActions.StoredName(mKind))),
        mName);
}

float ASemaphore::DoAction()
{
    float timeSaved = 0;
    mExpandedName = TokenText::GetResult(mName, {.timeSaved = &timeSaved});
    switch (mKind)
    {
    case kSemaphoreLock:
        ActionSemaphore::Lock(mExpandedName);
        break;
    case kSemaphoreUnlock:
        if (ActionSemaphore::HasLock(mExpandedName))
            ActionSemaphore::Unlock(mExpandedName);
        else
            ThisActionFailed(
                QVFormat(qvr::localized(QStringLiteral("SemaphoreUnlockFailed")), mExpandedName));
        break;
    case kSemaphoreReset:
        ActionSemaphore::Reset(mExpandedName);
        break;
    }
    return timeSaved + 1;
}

bool ASemaphore::IsActionCompleted()
{
    return mKind != kSemaphoreLock || ActionSemaphore::HasLock(mExpandedName);
}

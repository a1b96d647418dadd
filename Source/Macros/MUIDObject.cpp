#include "Macros/MUIDObject.h"

#include "Macros/MUIDEverSeen.h"
#include "Macros/MUIDRegistry.h"
#include "Platform/Platform.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

#include <syslog.h>

MUIDObject::MUIDObject()
{
    RecreateUID();
}

MUIDObject::~MUIDObject()
{
    QVAssert(Platform::IsMainThread());
    if (!mUID.isEmpty())
        MUIDRegistry::Get().Release(mUID);
}

QString MUIDObject::GetUID() const
{
    return mUID;
}

void MUIDObject::RecreateUID()
{
    SetUID(QVUUIDString());
}

void MUIDObject::SetUID(const QString& uid)
{
    QVAssert(!uid.isNull());
    QVAssert(!uid.isEmpty());
    if (uid.isEmpty())
        return;
    if (uid == mUID)
        return;
    if (UIDInUse(uid))
    {
        QVAssert(!UIDInUse(uid));
        syslog(LOG_NOTICE, "Refusing to set conflicting UID to avoid conflict");
        QVLog("UID", "Refusing to set conflicting UID to avoid conflict");
    }
    else
    {
        if (!mUID.isEmpty())
            MUIDRegistry::Get().Release(mUID);
        MUIDEverSeen::AddUID(uid);
        mUID = uid;
    }
    if (!mUID.isEmpty())
        MUIDRegistry::Get().Hold(mUID);
}

void MUIDObject::ReleaseUID()
{
    if (mUID.isEmpty())
        return;
    MUIDRegistry::Get().Release(mUID);
    mUID.clear();
}

bool MUIDObject::UIDInUse(const QString& uid)
{
    return !uid.isEmpty() && MUIDRegistry::Get().IsHeld(uid);
}

#include "Macros/MUIDObject.h"

#include <QSet>

#include "Utility/Text/QVBasicStringExtension.h"
#include "Macros/MUIDEverSeen.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

#include <syslog.h>

namespace
{
QSet<QString>& LiveUIDs()
{
    static QSet<QString>* set = new QSet<QString>; // never cleared
    return *set;
}
} // namespace

MUIDObject::MUIDObject()
{
    RecreateUID();
}

MUIDObject::~MUIDObject()
{
    QVAssert(Platform::IsMainThread());
    if (!mUID.isEmpty())
        LiveUIDs().remove(mUID);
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
            LiveUIDs().remove(mUID);
        MUIDEverSeen::AddUID(uid);
        mUID = uid;
    }
    if (!mUID.isEmpty())
        LiveUIDs().insert(mUID);
}

bool MUIDObject::UIDInUse(const QString& uid)
{
    return !uid.isEmpty() && LiveUIDs().contains(uid);
}

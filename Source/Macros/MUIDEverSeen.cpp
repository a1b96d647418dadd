#include "Macros/MUIDEverSeen.h"

#include "Macros/MUIDRegistry.h"
#include "XCAF/XErrorHandler.h"

void MUIDEverSeen::AddUID(const QString& uid)
{
    QVAssert(!uid.isEmpty());
    if (uid.isEmpty())
        return;
    MUIDRegistry::Get().AddEverSeen(uid);
}

QSet<QString> MUIDEverSeen::AllSeen()
{
    return MUIDRegistry::Get().EverSeen();
}

#include "Macros/MUIDEverSeen.h"

#include <mutex>

#include "XCAF/XErrorHandler.h"

namespace
{
std::mutex gEverSeenMutex;

QSet<QString>& EverSeen()
{
    static QSet<QString>* set = new QSet<QString>; // lives until the process ends
    return *set;
}
} // namespace

void MUIDEverSeen::AddUID(const QString& uid)
{
    QVAssert(!uid.isEmpty());
    if (uid.isEmpty())
        return;
    std::lock_guard lock(gEverSeenMutex);
    EverSeen().insert(uid);
}

QSet<QString> MUIDEverSeen::AllSeen()
{
    std::lock_guard lock(gEverSeenMutex);
    return EverSeen();
}

#include "Macros/MUIDRegistry.h"

void MUIDRegistry::RemoveObject(const QString& uid, const MMacroSerializedObject* object)
{
    const auto it = mObjects.constFind(uid);
    if (it != mObjects.constEnd() && it.value() == object)
        mObjects.erase(it);
}

void MUIDRegistry::AddEverSeen(const QString& uid)
{
    std::lock_guard lock(mEverSeenMutex);
    mEverSeen.insert(uid);
}

QSet<QString> MUIDRegistry::EverSeen() const
{
    std::lock_guard lock(mEverSeenMutex);
    return mEverSeen;
}

void MUIDRegistry::ResetForTesting()
{
    mObjects.clear();
    mHeld.clear();
    std::lock_guard lock(mEverSeenMutex);
    mEverSeen.clear();
}

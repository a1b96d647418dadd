#include "HIFramework/SaveState.h"

#include "Platform/QVFormat.h"

QString SaveState::autosavePreferenceName() const
{
    std::lock_guard lock(mLock);
    return mName;
}

void SaveState::setAutosavePreferenceName(const QString& name)
{
    std::lock_guard lock(mLock);
    mName = name;
}

QVariant SaveState::autosaveValue() const
{
    std::lock_guard lock(mLock);
    return mValue;
}

void SaveState::setAutosaveValue(const QVariant& value)
{
    std::lock_guard lock(mLock);
    mValue = value;
}

QString SaveState::description() const
{
    std::lock_guard lock(mLock);
    return QVFormat("<SaveState autosavePreferenceName %@ autosaveValue %@>", mName, mValue);
}

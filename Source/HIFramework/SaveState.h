// A saved status-item state: the preference it is kept under and the value. Both properties are
// copied on the way in and out and may be read and set from any thread.
#pragma once

#include <mutex>

#include <QString>
#include <QVariant>

class SaveState
{
public:
    SaveState() = default;
    SaveState(const QString& name, const QVariant& value) : mName(name), mValue(value) {}

    QString autosavePreferenceName() const;
    void setAutosavePreferenceName(const QString& name);
    QVariant autosaveValue() const;
    void setAutosaveValue(const QVariant& value);

    QString description() const;

private:
    mutable std::mutex mLock;
    QString mName;
    QVariant mValue;
};

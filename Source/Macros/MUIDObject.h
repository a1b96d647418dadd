// A UID that is not a model object (a group's toggle macro, a quick macro). The UIDs of live
// objects form one set so that a conflicting UID is refused. Main thread only.
#pragma once

#include <QString>

class MUIDObject
{
public:
    // Starts with a new UID.
    MUIDObject();
    MUIDObject(const MUIDObject&) = delete;
    MUIDObject& operator=(const MUIDObject&) = delete;
    virtual ~MUIDObject();

    virtual QString GetUID() const;
    virtual void RecreateUID();
    // Refused, with a log line, when another live object holds `uid`.
    virtual void SetUID(const QString& uid);

    // False for an empty UID.
    static bool UIDInUse(const QString& uid);
    // Lets the UID go while the object still lives (its owner is being replaced and freed
    // later): another object may hold it, and this one's end no longer lets it go.
    void ReleaseUID();

private:
    QString mUID;
};

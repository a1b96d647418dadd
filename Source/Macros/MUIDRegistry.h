// The UIDs of this run, in one object: the live model object holding each UID, the UIDs held
// by live objects outside the model (a group's toggle macro, a quick macro), and every UID
// given out so far. The first two are two separate spaces, as they always were, and belong to
// the main thread; the ever-seen set is locked, because the macro statistics read it from their
// own queue.
#pragma once

#include <mutex>

#include <QHash>
#include <QSet>
#include <QString>

#include "Utility/Text/StringSearchee.h"

class MMacroSerializedObject;

class MUIDRegistry
{
public:
    static MUIDRegistry& Get()
    {
        // Never destroyed, so model objects held in statics can still leave it while the
        // process exits.
        static MUIDRegistry* const registry = new MUIDRegistry;
        return *registry;
    }

    MUIDRegistry(const MUIDRegistry&) = delete;
    MUIDRegistry& operator=(const MUIDRegistry&) = delete;

    // Null when no live model object holds `uid`.
    // Descriptions that show another object find it here, which makes the search record being
    // filled one that shows others.
    MMacroSerializedObject* FindObject(const QString& uid) const
    {
        StringSearchee::NoteOutsideRead();
        return mObjects.value(uid, nullptr);
    }
    void SetObject(const QString& uid, MMacroSerializedObject* object) { mObjects.insert(uid, object); }
    // Only while `object` is the one holding `uid`.
    void RemoveObject(const QString& uid, const MMacroSerializedObject* object);

    bool IsHeld(const QString& uid) const { return mHeld.contains(uid); }
    void Hold(const QString& uid) { mHeld.insert(uid); }
    void Release(const QString& uid) { mHeld.remove(uid); }

    // Any thread.
    void AddEverSeen(const QString& uid);
    QSet<QString> EverSeen() const;

    // Tests: forgets every UID. Objects still alive keep theirs but are no longer found by it.
    void ResetForTesting();

private:
    MUIDRegistry() = default;

    QHash<QString, MMacroSerializedObject*> mObjects;
    QSet<QString> mHeld;
    mutable std::mutex mEverSeenMutex;
    QSet<QString> mEverSeen;
};

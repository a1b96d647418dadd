// A macro, group or smart group held by its UID, so that the reference survives reloads of
// the macro file: the object is looked up again on each use.
#pragma once

#include <QString>

class MMacroSerializedObject;

class MCachedMacroSerializedObject
{
public:
    MCachedMacroSerializedObject() = default;
    // A null object gives "".
    explicit MCachedMacroSerializedObject(const MMacroSerializedObject* object);
    MCachedMacroSerializedObject& operator=(const MMacroSerializedObject* object);

    QString GetUID() const { return mUID; }
    bool IsEmpty() const { return mUID.isEmpty(); }
    // The live object with the UID, or null.
    MMacroSerializedObject* Get() const;

private:
    QString mUID;
};

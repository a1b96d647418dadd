#include "Macros/MCachedMacroSerializedObject.h"

#include "Macros/MMacroSerializedObject.h"

MCachedMacroSerializedObject::MCachedMacroSerializedObject(const MMacroSerializedObject* object)
    : mUID(object ? object->GetUID() : QString(""))
{
}

MCachedMacroSerializedObject& MCachedMacroSerializedObject::operator=(const MMacroSerializedObject* object)
{
    mUID = object ? object->GetUID() : QString("");
    return *this;
}

MMacroSerializedObject* MCachedMacroSerializedObject::Get() const
{
    return MMacroSerializedObject::FindObjectByUID(mUID);
}

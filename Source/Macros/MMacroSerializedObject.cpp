#include "Macros/MMacroSerializedObject.h"

#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroText.h"
#include "Macros/MUIDEverSeen.h"
#include "Macros/MUIDRegistry.h"
#include "Platform/Clock.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
uint32_t gNextSerialNumber = 0;

const QString kUIDKey = QStringLiteral("UID");
const QString kCreationDateKey = QStringLiteral("CreationDate");
const QString kIsActiveKey = QStringLiteral("IsActive");
const QString kCustomIconDataKey = QStringLiteral("CustomIconData");
} // namespace

MMacroSerializedObject::MMacroSerializedObject() : mSerialNumber(gNextSerialNumber++)
{
    RecreateUID();
}

MMacroSerializedObject::MMacroSerializedObject(const QVariant& entry) : mSerialNumber(gNextSerialNumber++)
{
    const std::optional<QVariantMap> dictionary = PlistDictionary(entry);
    const std::optional<QString> uid = dictionary ? PlistString(dictionary->value(kUIDKey)) : std::nullopt;
    if (uid && !uid->isEmpty() && !FindObjectByUID(*uid))
        SetUID(*uid);
    else
    {
        RecreateUID();
        // References among the objects being inserted follow the UID they had where they came from.
        if (uid && !uid->isEmpty() && MMacroInsertion::CurrentlyInserting())
            MMacroInsertion::AddMapping(*uid, mUID);
    }
    mUIDChosenForLoad = true;
}

MMacroSerializedObject::~MMacroSerializedObject()
{
    QVAssert(!mUID.isEmpty());
    MUIDRegistry::Get().RemoveObject(mUID, this);
}

bool MMacroSerializedObject::HasCustomIcon() const
{
    return mCustomIconData.isValid();
}

QVariant MMacroSerializedObject::GetCustomIconData() const
{
    return mCustomIconData;
}

void MMacroSerializedObject::SetCustomIconData(const QVariant& data)
{
    mCustomIconData = IsNullMarker(data) ? QVariant() : data;
    mCustomIcon = XIcon();
}

XIcon MMacroSerializedObject::GetCustomIcon() const
{
    if (!mCustomIcon.Defined() && mCustomIconData.isValid())
        mCustomIcon = XIcon::FromSavedData(mCustomIconData);
    return mCustomIcon;
}

void MMacroSerializedObject::SetCustomIcon(const XIcon& icon)
{
    if (!icon.Defined())
        SetCustomIconData(QVariant());
    else
        SetCustomIconData(icon.UndimmedIcon().GetSavedData());
}

XIcon MMacroSerializedObject::GetXIconWithDisabledBadge() const
{
    return IsActive() ? GetXIcon() : GetXIcon().DimmedIcon();
}

QString MMacroSerializedObject::GetUID() const
{
    return mUID;
}

void MMacroSerializedObject::RecreateUID()
{
    SetUID(QVUUIDString());
}

void MMacroSerializedObject::SetUID(const QString& uid)
{
    QVAssert(!uid.isNull());
    QVAssert(!uid.isEmpty());
    if (uid.isEmpty() || uid == mUID)
        return;
    QVAssertMessage(!FindObjectByUID(uid), "!UIDInUse( inUID )");
    MUIDRegistry& registry = MUIDRegistry::Get();
    if (!mUID.isEmpty())
        registry.RemoveObject(mUID, this);
    MUIDEverSeen::AddUID(uid);
    mUID = uid;
    ForgetSearchRecords();
    SearchRecordsChanged();
    registry.SetObject(mUID, this);
}

void MMacroSerializedObject::LeaveUIDRegistry()
{
    MUIDRegistry::Get().RemoveObject(mUID, this);
}

bool MMacroSerializedObject::SetTimesIfNotSet(double time)
{
    if (mCreationTime >= 1)
        return false;
    mCreationTime = time;
    ForgetSearchRecords();
    return true;
}

bool MMacroSerializedObject::SetTimesIfNotSet()
{
    return SetTimesIfNotSet(Platform::Clock::Get().AbsoluteTime());
}

MMacro* MMacroSerializedObject::GetAsMacro()
{
    return nullptr;
}
const MMacro* MMacroSerializedObject::GetAsMacro() const
{
    return nullptr;
}
MMacroGroup* MMacroSerializedObject::GetAsMacroGroup()
{
    return nullptr;
}
const MMacroGroup* MMacroSerializedObject::GetAsMacroGroup() const
{
    return nullptr;
}
MMacroSmartGroup* MMacroSerializedObject::GetAsMacroSmartGroup()
{
    return nullptr;
}
const MMacroSmartGroup* MMacroSerializedObject::GetAsMacroSmartGroup() const
{
    return nullptr;
}

bool MMacroSerializedObject::IsActive() const
{
    return mIsActive;
}

void MMacroSerializedObject::SetIsActive(bool active)
{
    mIsActive = active;
}

bool MMacroSerializedObject::NameMatches(const QString& text) const
{
    return qvr::qvr_caseInsensitiveIsEqualToString(text, GetName());
}

bool MMacroSerializedObject::UIDMatches(const QString& text) const
{
    return qvr::qvr_caseInsensitiveIsEqualToString(text, mUID);
}

bool MMacroSerializedObject::NameOrUIDMatches(const QString& text) const
{
    return NameMatches(text) || UIDMatches(text);
}

QVariantMap MMacroSerializedObject::CopyToPropertyList() const
{
    QVariantMap dictionary;
    dictionary.insert(kCreationDateKey, mCreationTime);
    if (!mIsActive)
        dictionary.insert(kIsActiveKey, false);
    if (mCustomIconData.isValid())
        dictionary.insert(kCustomIconDataKey, mCustomIconData);
    dictionary.insert(kUIDKey, mUID);
    return dictionary;
}

void MMacroSerializedObject::LoadFromPropertyList(const QVariant& entry)
{
    const std::optional<QVariantMap> dictionary = PlistDictionary(entry);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));

    const std::optional<QString> uid = PlistString(dictionary->value(kUIDKey));
    if (!uid)
        QVLog("UID", "Missing UID ignored for macro / macro group '%@'", GetName());
    else if (uid->isEmpty())
        QVLog("UID", "Empty UID ignored for macro / macro group '%@'", GetName());
    else if (*uid != mUID)
    {
        if (FindObjectByUID(*uid))
        {
            QVLog("UID", "Duplicate UID ignored for macro / macro group '%@'", GetName());
            if (MMacroInsertion::CurrentlyInserting() && MMacroInsertion::GetMapping(*uid) != mUID)
                MMacroInsertion::AddMapping(*uid, mUID);
        }
        else
            SetUID(*uid);
    }

    mCreationTime = PlistReal(dictionary->value(kCreationDateKey)).value_or(0);
    mIsActive = PlistBool(dictionary->value(kIsActiveKey)).value_or(true);

    const auto iconData = dictionary->constFind(kCustomIconDataKey);
    if (iconData != dictionary->constEnd() && !IsNullMarker(iconData.value()))
    {
        SetCustomIconData(iconData.value());
        if (XIcon::CustomDataNeedsUpdating(mCustomIconData))
            SetCustomIconData(XIcon::FromSavedData(mCustomIconData).GetSavedData());
    }
}

MMacroSerializedObject* MMacroSerializedObject::FindObjectByUID(const QString& uid)
{
    if (uid.isEmpty())
        return nullptr;
    return MUIDRegistry::Get().FindObject(uid);
}

MMacro* MMacroSerializedObject::FindMacroByUID(const QString& uid)
{
    MMacroSerializedObject* object = FindObjectByUID(uid);
    return object ? object->GetAsMacro() : nullptr;
}

MMacroGroup* MMacroSerializedObject::FindMacroGroupByUID(const QString& uid)
{
    MMacroSerializedObject* object = FindObjectByUID(uid);
    return object ? object->GetAsMacroGroup() : nullptr;
}

MMacroSmartGroup* MMacroSerializedObject::FindMacroSmartGroupByUID(const QString& uid)
{
    MMacroSerializedObject* object = FindObjectByUID(uid);
    return object ? object->GetAsMacroSmartGroup() : nullptr;
}

QString MMacroSerializedObject::GetUnknownUnambiguousName()
{
    return qvr::localized(QStringLiteral("qvMacroUnknownUnambiguousName"));
}

void MMacroSerializedObject::CloneToSerializeObject(CloneFor what, MMacroSerializedObject& target) const
{
    QVAssertText(what == CloneFor::kDisplayOnlyReference || MMacroInsertion::CurrentlyInserting(),
                 "what == CloneFor::kDisplayOnlyReference or MMacroInsertion::CurrentlyInserting()");
    target.mIsActive = mIsActive;
    target.mCustomIconData = mCustomIconData;
    target.mCustomIcon = mCustomIcon;
    if (what == CloneFor::kDisplayOnlyReference)
    {
        target.mCreationTime = mCreationTime;
        return;
    }
    target.mCreationTime = Platform::Clock::Get().AbsoluteTime();
    QVAssertText(!mUID.isEmpty(), "GetUID()");
    QVAssertText(!target.mUID.isEmpty(), "result->GetUID()");
    if (MMacroInsertion::CurrentlyInserting() && !mUID.isEmpty() && !target.mUID.isEmpty())
        MMacroInsertion::AddMapping(mUID, target.mUID);
}

int MMacroSerializedObject::CompareAlphabetically(const MMacroSerializedObject* lhs, const MMacroSerializedObject* rhs,
                                                  void*)
{
    const int c = MMacroText::LocalizedStandardCompare(lhs->GetName(), rhs->GetName());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int MMacroSerializedObject::CompareByUID(const MMacroSerializedObject* lhs, const MMacroSerializedObject* rhs, void*)
{
    const int c = lhs->mUID.compare(rhs->mUID);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int MMacroSerializedObject::CompareByCreation(const MMacroSerializedObject* lhs, const MMacroSerializedObject* rhs,
                                              void* context)
{
    if (lhs == rhs)
        return 0;
    if (lhs->mCreationTime != rhs->mCreationTime)
        return lhs->mCreationTime > rhs->mCreationTime ? -1 : 1;
    return CompareAlphabetically(lhs, rhs, context);
}

#include "Actions/StandIn/HStandInAction.h"

#include "Actions/Framework/HActionTypeInfo.h"
#include "Platform/QVFormat.h"

namespace
{
// The base keys, held as the base class's members and never kept as the stand-in's own.
const XPackedPlist::KeySet& OwnedKeys()
{
    static const XPackedPlist::KeySet keys = []
    {
        XPackedPlist::KeySet set;
        for (const char* key : {"IsActive", "IsDisclosed", "TimeOutPeriod", "TimeOutAbortsMacro",
                                "NotifyOnTimeOut", "StopOnFailure", "NotifyOnFailure", "ActionColor",
                                "ActionName", "ActionNotes", "MacroActionType", "ActionUID"})
            set.Insert(QString::fromLatin1(key));
        return set;
    }();
    return keys;
}
} // namespace

std::unique_ptr<HBaseAction> MakeStandInAction(HActionType type, bool withDefaultKeys)
{
    return std::make_unique<HStandInAction>(type, withDefaultKeys);
}

HStandInAction::HStandInAction(HActionType storedType, bool withDefaultKeys)
    : mType(GetHActionTypeInfo(storedType).reports)
{
    if (withDefaultKeys)
        KeepKeys(HStandInNewActionKeys(storedType));
}

HStandInAction::HStandInAction(const HStandInAction& other) = default;

HStandInAction::~HStandInAction() = default;

bool HStandInAction::IsOwnedKey(const QString& key) const
{
    return OwnedKeys().Contains(key);
}

void HStandInAction::KeepKeys(const QVariantMap& keys)
{
    if (std::optional<XPackedPlist> packed = XPackedPlist::Pack(keys))
    {
        mKeys = std::move(*packed);
        mUnpackedKeys.clear();
    }
    else
    {
        mKeys = XPackedPlist();
        mUnpackedKeys = keys;
    }
}

QVariantMap HStandInAction::KeptKeys() const
{
    return mKeys.IsNull() ? mUnpackedKeys : mKeys.ToMap();
}

void HStandInAction::SetKeptKey(const QString& key, const QVariant& value)
{
    // An owned key is held as a member and would never be read or written from here.
    if (IsOwnedKey(key))
        return;
    QVariantMap keys = KeptKeys();
    keys.insert(key, value);
    KeepKeys(keys);
}

void HStandInAction::SaveToDictionary(QVariantMap& dictionary) const
{
    if (mKeys.IsNull())
        for (auto it = mUnpackedKeys.constBegin(); it != mUnpackedKeys.constEnd(); ++it)
            dictionary.insert(it.key(), it.value());
    else
        mKeys.ForEach([&](const QString& key, const QVariant& value) { dictionary.insert(key, value); });
}

void HStandInAction::InitializeFromDictionary(const QVariantMap& dictionary)
{
    // Owned keys are held as members: keeping them as well would keep a second, stale copy.
    const XPackedPlist::KeySet& owned = OwnedKeys();
    if (std::optional<XPackedPlist> packed = XPackedPlist::Pack(dictionary, owned))
    {
        mKeys = std::move(*packed);
        mUnpackedKeys.clear();
        return;
    }
    mKeys = XPackedPlist();
    mUnpackedKeys.clear();
    for (auto it = dictionary.constBegin(); it != dictionary.constEnd(); ++it)
        if (!owned.Contains(it.key()))
            mUnpackedKeys.insert(mUnpackedKeys.constEnd(), it.key(), it.value());
}

std::unique_ptr<HBaseAction> HStandInAction::Clone() const
{
    return std::make_unique<HStandInAction>(*this);
}

float HStandInAction::DoAction()
{
    ThisActionFailed(QVFormat("The %@ action is not available on this system", HActionTypeName(mType)));
    return 0;
}

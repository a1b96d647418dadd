#include "Actions/Framework/HActionType.h"

#include <QHash>

#include "Actions/Framework/HActionTypeInfo.h"

const char* const kHActionTypeNames[kHActionTypeCount + 1] = {
#define QV_ACTION_TYPE(Name, ...) #Name,
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
    nullptr,
};

const char* const kHActionTypeTitleKeys[kHActionTypeCount + 1] = {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, ...) TitleKey,
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
    nullptr,
};

namespace
{
#define QV_CANFAIL_Yes HCanFailPolicy::Yes
#define QV_CANFAIL_No HCanFailPolicy::No
#define QV_CANFAIL_Settings HCanFailPolicy::Settings
#define QV_STOPS_Yes true
#define QV_STOPS_No false
#define QV_TIMEOUT_None HTimeOutPolicy::None, 0
#define QV_TIMEOUT_Fixed(seconds) HTimeOutPolicy::Fixed, seconds
#define QV_TIMEOUT_Settings(seconds) HTimeOutPolicy::Settings, seconds

const HActionTypeInfo kTypeInfo[kHActionTypeCount] = {
#define QV_ACTION_TYPE(Name, Class, Reports, Kind, TitleKey, Icon, Badge, CanFail, Stops, TimeOut, ...)    \
    {#Name,          #Class,         HActionType::Reports, Kind, TitleKey, QVIconRegistry::k##Icon, QVIconRegistry::k##Badge,          \
     QV_CANFAIL_##CanFail, QV_STOPS_##Stops, QV_TIMEOUT_##TimeOut},
#include "Actions/Framework/HActionTypes.def"
#undef QV_ACTION_TYPE
};

// The factory looks names up once per loaded action: a hash of the exact names keeps that
// independent of the table's length.
const QHash<QString, HActionType>& NameIndex()
{
    static const QHash<QString, HActionType> index = [] {
        QHash<QString, HActionType> result;
        result.reserve(kHActionTypeCount);
        // The first equal entry wins, as a search from index 0 would find it.
        for (int32_t i = kHActionTypeCount - 1; i >= 0; --i)
            result.insert(QString::fromLatin1(kHActionTypeNames[i]), static_cast<HActionType>(i));
        return result;
    }();
    return index;
}
} // namespace

[[gnu::hot]] const HActionTypeInfo& GetHActionTypeInfo(HActionType type)
{
    return kTypeInfo[static_cast<int32_t>(type)];
}

bool HActionTypeFromName(const QString& name, HActionType* type)
{
    const QHash<QString, HActionType>& index = NameIndex();
    const auto it = index.constFind(name);
    if (it == index.constEnd())
        return false;
    *type = it.value();
    return true;
}

QString HActionTypeName(HActionType type)
{
    return HActionTypeIsValid(type) ? QString::fromLatin1(kHActionTypeNames[static_cast<int32_t>(type)]) : QString("");
}

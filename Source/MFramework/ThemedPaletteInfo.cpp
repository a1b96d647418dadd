#include "MFramework/ThemedPaletteInfo.h"

#include <array>
#include <memory>

#include "Defines/QVPreferences.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPlistFields.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kUseDefaultInstead = QStringLiteral("UseDefaultInstead");
const QString kCenterText = QStringLiteral("CenterText");
const QString kThemeEditorChanged = QStringLiteral("QV_ThemeEditorChanged");

constexpr size_t kKindCount = 4;

struct KindCache
{
    std::array<ThemedPaletteInfo, kKindCount> defaults;
    std::array<bool, kKindCount> read{};
    // Kept for the life of the process.
    std::shared_ptr<BlockNotificationObserver> changeObserver;
};

KindCache& Cache()
{
    static KindCache cache;
    return cache;
}

const QVPreferences::Preference<QVariantMap>& PreferenceOf(ThemedPaletteInfoKinds kind)
{
    switch (kind)
    {
    case ThemedPaletteInfoKinds::kGlobal:
        return QVPreferences::kGlobalMacroPaletteStyleID;
    case ThemedPaletteInfoKinds::kConflict:
        return QVPreferences::kConflictMacroPaletteStyleID;
    case ThemedPaletteInfoKinds::kApplications:
        return QVPreferences::kApplicationsMacroPaletteStyleID;
    case ThemedPaletteInfoKinds::kDefault:
        break;
    }
    return QVPreferences::kDefaultMacroPaletteStyleID;
}

size_t IndexOf(ThemedPaletteInfoKinds kind)
{
    const auto index = static_cast<uint32_t>(kind);
    return index < kKindCount ? index : 0;
}

// The live edit: a kind named by its UID takes the edited settings; any other UID (a group's, an
// action's) is for the palettes that observe it themselves.
void ThemeEditorChanged(const std::optional<QVariantMap>& userInfo)
{
    QVAssertMainThread();
    if (!userInfo)
        return;
    const std::optional<QString> uid = PlistString(userInfo->value(QStringLiteral("UID")));
    const std::optional<QVariantMap> value = PlistDictionary(userInfo->value(QStringLiteral("Value")));
    if (!uid || !value)
        return;
    ThemedPaletteInfo edited(*value);
    edited.mUseDefaultInstead = false;
    for (size_t i = 0; i < kKindCount; ++i)
        if (*uid == ThemedPaletteInfo::UID(static_cast<int32_t>(i)))
        {
            Cache().defaults[i] = edited;
            Cache().read[i] = true;
        }
}
} // namespace

const ThemedPaletteInfo ThemedPaletteInfo::kEmpty;

const PlistFields<ThemedPaletteInfo>& ThemedPaletteInfo::Fields()
{
    using T = ThemedPaletteInfo;
    // Listed in the order the keys are read: "CenterText"'s default comes from the three
    // before it.
    static const PlistFields<T> fields{
        PlistKey<&T::mShrink>(QStringLiteral("Shrink"), kEmpty.mShrink),
        PlistKey<&T::mUseTitle>(QStringLiteral("UseTitle"), kEmpty.mUseTitle),
        PlistKey<&T::mUseText>(QStringLiteral("UseText"), kEmpty.mUseText),
        PlistKey<&T::mUseIcon>(QStringLiteral("UseIcon"), kEmpty.mUseIcon),
        PlistKey<&T::mUseTrigger>(QStringLiteral("UseTrigger"), kEmpty.mUseTrigger),
        PlistKey<&T::mCenterText>(kCenterText, kEmpty.mCenterText)
            .ReadWith([](T& object, const QVariant& value)
                      { object.mCenterText = PlistBool(value).value_or(object.ComputedCenterText()); })
            .WriteWith(
                [](const T& object, QVariantMap& dictionary, const QString& key)
                {
                    if (object.mCenterText != object.ComputedCenterText())
                        dictionary.insert(key, object.mCenterText);
                }),
        PlistKey<&T::mSize>(QStringLiteral("Size"), kEmpty.mSize),
        PlistKey<&T::mOpacity>(QStringLiteral("Opacity"), kEmpty.mOpacity),
        PlistKey<&T::mColumns>(QStringLiteral("Columns"), kEmpty.mColumns),
        PlistKey<&T::mTheme>(QStringLiteral("Theme"), kEmpty.mTheme),
        PlistKey<&T::mHorizontalFirst>(QStringLiteral("HorizontalFirst"), kEmpty.mHorizontalFirst),
    };
    return fields;
}

ThemedPaletteInfo::ThemedPaletteInfo(ThemedPaletteInfoKinds kind)
{
    QVAssertMainThread();
    KindCache& cache = Cache();
    const size_t index = IndexOf(kind);
    if (!cache.read[index])
    {
        cache.read[index] = true;
        ThemedPaletteInfo& entry = cache.defaults[index];
        entry.mUseDefaultInstead = false;
        if (const std::optional<QVariantMap> stored = QVPreferences::GetDictionary(PreferenceOf(kind)))
        {
            entry.LoadFromPropertyList(*stored);
            entry.mUseDefaultInstead = false;
        }
        else if (kind == ThemedPaletteInfoKinds::kGlobal)
            entry.mShrink = true;
        else if (kind == ThemedPaletteInfoKinds::kApplications)
        {
            entry.mShrink = false;
            entry.mUseText = false;
            entry.mSize = 28;
        }
        if (kind == ThemedPaletteInfoKinds::kConflict)
            entry.mShrink = false;
        if (!cache.changeObserver)
            cache.changeObserver =
                BlockNotificationObserver::blockNotificationObserver(kThemeEditorChanged, &ThemeEditorChanged);
    }
    *this = cache.defaults[index];
}

ThemedPaletteInfo::ThemedPaletteInfo(const QVariantMap& dictionary)
{
    LoadFromPropertyList(dictionary);
}

void ThemedPaletteInfo::LoadFromPropertyList(const QVariantMap& dictionary)
{
    mUseDefaultInstead = PlistBool(dictionary.value(kUseDefaultInstead)).value_or(true);
    if (mUseDefaultInstead)
    {
        *this = ThemedPaletteInfo(ThemedPaletteInfoKinds::kDefault);
        mUseDefaultInstead = true;
        return;
    }
    *this = kEmpty;
    mUseDefaultInstead = false;
    Fields().Load(*this, dictionary);
}

QVariantMap ThemedPaletteInfo::GetPropertyList() const
{
    QVariantMap dictionary;
    if (mUseDefaultInstead)
        return dictionary;
    dictionary.insert(kUseDefaultInstead, false);
    Fields().Save(*this, dictionary);
    return dictionary;
}

void ThemedPaletteInfo::UpdateForDefault()
{
    if (!mUseDefaultInstead)
        return;
    *this = ThemedPaletteInfo(ThemedPaletteInfoKinds::kDefault);
    mUseDefaultInstead = false;
}

QString ThemedPaletteInfo::UID(int32_t kind)
{
    switch (kind)
    {
    case 1:
        return QStringLiteral("ThemedPaletteInfo-Global");
    case 2:
        return QStringLiteral("ThemedPaletteInfo-Conflict");
    case 3:
        return QStringLiteral("ThemedPaletteInfo-Applications");
    default:
        return QStringLiteral("ThemedPaletteInfo-Default");
    }
}

void ThemedPaletteInfo::Save(const ThemedPaletteInfo& info, ThemedPaletteInfoKinds kind)
{
    QVAssertMainThread();
    QVAssertText(!info.mUseDefaultInstead, "!mUseDefaultInstead");
    QVPreferences::Set(PreferenceOf(kind), info.GetPropertyList());
    KindCache& cache = Cache();
    const size_t index = IndexOf(kind);
    cache.defaults[index] = info;
    cache.read[index] = true;
    if (!cache.changeObserver)
        cache.changeObserver = BlockNotificationObserver::blockNotificationObserver(kThemeEditorChanged, &ThemeEditorChanged);
    if (kind == ThemedPaletteInfoKinds::kDefault)
        XNotificationCenter::PostNotification(QStringLiteral("QV_ThemeEditorChangedDefaultTheme"));
    else if (kind == ThemedPaletteInfoKinds::kApplications)
        XNotificationCenter::PostNotification(QStringLiteral("QV_ThemeEditorChangedApplicationsTheme"));
}

QString ThemedPaletteInfo::Title(int32_t kind)
{
    switch (kind)
    {
    case 1:
        return QStringLiteral("Global");
    case 2:
        return QStringLiteral("Conflict");
    case 3:
        return QStringLiteral("Applications");
    default:
        return QStringLiteral("Default");
    }
}

void ThemedPaletteInfo::ResetKindsForTesting()
{
    KindCache& cache = Cache();
    cache.defaults.fill(ThemedPaletteInfo());
    cache.read.fill(false);
}

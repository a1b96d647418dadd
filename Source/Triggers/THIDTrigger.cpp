#include "Triggers/THIDTrigger.h"

#include <cmath>
#include <optional>

#include "Platform/QVFormat.h"
#include "Platform/SystemInfo.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{


const char* const kHIDTriggerFireNamesNames[] = {"Pressed", "WhileDown", "Released", "Tapped", "TappedOnly", "LongPressed"};

constexpr uint32_t kHIDTriggerModifierMask = 0x1B00;

void ReadRequired(const QVariantMap& dictionary, const char* key, const char* field, uint32_t& out)
{
    const std::optional<uint32_t> value = PlistUnsigned32(dictionary.value(QLatin1String(key)));
    if (!value)
        QVThrow(QVFormat("dictionary->Get( CFSTR(\"%s\"), %s )", key, field));
    out = *value;
}

template <typename T> long HIDTriggerOrder(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

THIDTrigger::THIDTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeHID)) {}

std::unique_ptr<TBaseTrigger> THIDTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new THIDTrigger(*this));
}

const char* THIDTrigger::FireTypeName(HIDTriggerFireType type)
{
    return kHIDTriggerFireNamesNames[int(type)];
}

double THIDTrigger::GetRepeatFireDelay() const
{
    return Platform::SystemInfo::Current().KeyRepeatDelay();
}

double THIDTrigger::GetRepeatInterval() const
{
    return Platform::SystemInfo::Current().KeyRepeatInterval();
}

bool THIDTrigger::ModifiersMatch(uint32_t modifiers) const
{
    return !mUseModifiers || (modifiers & kHIDTriggerModifierMask) == mModifiers;
}

void THIDTrigger::LoadHIDTriggerElementFromDictionary(const QVariantMap& dictionary, QString& name,
                                                      QString& shortName, HIDTriggerElement& element)
{
    element = HIDTriggerElement();
    const std::optional<QString> storedName = PlistString(dictionary.value(QStringLiteral("ElementName")));
    if (!storedName)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"ElementName\"), name )"));
    name = *storedName;
    shortName = PlistString(dictionary.value(QStringLiteral("ElementShortName"))).value_or(QStringLiteral("X"));
    element.streamDeck = PlistBool(dictionary.value(QStringLiteral("ElementStreamDeck"))).value_or(false);
    if (!element.streamDeck)
    {
        ReadRequired(dictionary, "ElementVendorID", "element.vid", element.vid);
        ReadRequired(dictionary, "ElementProductID", "element.pid", element.pid);
        ReadRequired(dictionary, "ElementDeviceUsagePage", "element.dpage", element.dpage);
        ReadRequired(dictionary, "ElementDeviceUsage", "element.dusage", element.dusage);
        ReadRequired(dictionary, "ElementUsagePage", "element.epage", element.epage);
    }
    ReadRequired(dictionary, "ElementUsage", "element.eusage", element.eusage);
    ReadRequired(dictionary, "ElementCookie", "element.cookie", element.cookie);
    ReadRequired(dictionary, "ElementValue", "element.value", element.value);
}

void THIDTrigger::SaveHIDTriggerElementToDictionary(const QString& name, const QString& shortName,
                                                    const HIDTriggerElement& element, QVariantMap& dictionary)
{
    dictionary.insert(QStringLiteral("ElementName"), name);
    dictionary.insert(QStringLiteral("ElementShortName"), shortName);
    if (element.streamDeck)
        dictionary.insert(QStringLiteral("ElementStreamDeck"), true);
    dictionary.insert(QStringLiteral("ElementVendorID"), qint64(element.vid));
    dictionary.insert(QStringLiteral("ElementProductID"), qint64(element.streamDeck ? 0 : element.pid));
    dictionary.insert(QStringLiteral("ElementDeviceUsagePage"), qint64(element.dpage));
    dictionary.insert(QStringLiteral("ElementDeviceUsage"), qint64(element.dusage));
    dictionary.insert(QStringLiteral("ElementUsagePage"), qint64(element.epage));
    dictionary.insert(QStringLiteral("ElementUsage"), qint64(element.eusage));
    dictionary.insert(QStringLiteral("ElementCookie"), qint64(element.cookie));
    dictionary.insert(QStringLiteral("ElementValue"), qint64(element.value));
}

void THIDTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    SaveHIDTriggerElementToDictionary(mElementName, mElementShortName, mElement, dictionary);
    dictionary.insert(QStringLiteral("UseModifiers"), mUseModifiers);
    dictionary.insert(QStringLiteral("Modifiers"), qint64(mModifiers));
    dictionary.insert(QStringLiteral("FireType"), QString::fromLatin1(FireTypeName(mFireType)));
    if (mTapCount != 0 && (mFireType == HIDTriggerFireType::kTapped || mFireType == HIDTriggerFireType::kTappedOnly))
        dictionary.insert(QStringLiteral("TapCount"), qint64(mTapCount));
}

void THIDTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    LoadHIDTriggerElementFromDictionary(dictionary, mElementName, mElementShortName, mElement);
    mUseModifiers = PlistBool(dictionary.value(QStringLiteral("UseModifiers"))).value_or(true);
    mModifiers = PlistUnsigned32(dictionary.value(QStringLiteral("Modifiers"))).value_or(0) & kHIDTriggerModifierMask;
    mFireType = HIDTriggerFireType::kPressed;
    if (const std::optional<QString> name = PlistString(dictionary.value(QStringLiteral("FireType"))))
        for (int i = 0; i < 6; ++i)
            if (*name == QLatin1String(kHIDTriggerFireNamesNames[i]))
                mFireType = HIDTriggerFireType(i);
    mTapCount = PlistUnsigned32(dictionary.value(QStringLiteral("TapCount"))).value_or(0);
    if (mFireType == HIDTriggerFireType::kTappedOnly && mTapCount == 0)
    {
        QVAssertFailed("mTapCount > 0");
        mFireType = HIDTriggerFireType::kTapped;
    }
}

long THIDTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const auto* that = dynamic_cast<const THIDTrigger*>(&other);
    if (!that)
    {
        QVAssertFailed("pTrigger");
        return 0;
    }
    if (const int result = QVLocalizedStandardCompare(mElementName, that->mElementName))
        return result < 0 ? -1 : 1;
    if (const int result = QVLocalizedStandardCompare(mElementShortName, that->mElementShortName))
        return result < 0 ? -1 : 1;
    if (mElement < that->mElement)
        return -1;
    if (that->mElement < mElement)
        return 1;
    if (const long result = HIDTriggerOrder(mUseModifiers, that->mUseModifiers))
        return result;
    if (mUseModifiers)
        if (const long result = HIDTriggerOrder(mModifiers, that->mModifiers))
            return result;
    return HIDTriggerOrder(int(mFireType), int(that->mFireType));
}

QString THIDTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tHIDTriggerTitle"));
}

QString THIDTrigger::GetLongKeyDescription() const
{
    return (mUseModifiers ? SystemDefinedKeys::GetModifierText(mModifiers) : QString()) + mElementName;
}

QString THIDTrigger::GetShortDescription() const
{
    return QVFormat(qvr::localized(QStringLiteral("tHIDTriggerShortDescFormat")),
                    (mUseModifiers ? SystemDefinedKeys::GetModifierText(mModifiers) : QString()) + mElementShortName);
}

QString THIDTrigger::GetDescription() const
{
    const char* key = "tHIDTriggerDescPressedFormat";
    switch (mFireType)
    {
    case HIDTriggerFireType::kPressed:
        break;
    case HIDTriggerFireType::kWhileDown:
        key = "tHIDTriggerDescWhileDownFormat";
        break;
    case HIDTriggerFireType::kReleased:
        key = "tHIDTriggerDescReleasedFormat";
        break;
    case HIDTriggerFireType::kTapped:
        key = mTapCount == 0   ? "tHIDTriggerDescTappedFormat"
              : mTapCount == 1 ? "tHIDTriggerDescTappedOnceFormat"
              : mTapCount == 2 ? "tHIDTriggerDescTappedTwiceFormat"
                               : "tHIDTriggerDescTappedTimesFormat";
        break;
    case HIDTriggerFireType::kTappedOnly:
        if (mTapCount == 0)
            QVAssertFailed("mTapCount > 0");
        key = mTapCount == 0   ? "tHIDTriggerDescTappedFormat"
              : mTapCount == 1 ? "tHIDTriggerDescTappedOnlyOnceFormat"
              : mTapCount == 2 ? "tHIDTriggerDescTappedOnlyTwiceFormat"
                               : "tHIDTriggerDescTappedOnlyTimesFormat";
        break;
    case HIDTriggerFireType::kLongPressed:
        key = "tHIDTriggerDescLongPressedFormat";
        break;
    }
    return QVFormat(qvr::localized(QString::fromLatin1(key)), GetLongKeyDescription(), int(mTapCount));
}

void THIDTrigger::SetElementAndNameFromDictionary(const QVariantMap& dictionary)
{
    try
    {
        HIDTriggerElement element;
        QString name, shortName;
        LoadHIDTriggerElementFromDictionary(dictionary, name, shortName, element);
        SetElement(element, name, shortName);
    }
    catch (...)
    {
        QVLog("always", "THIDTrigger::SetElementAndNameFromDictionary exception");
    }
}

void THIDTrigger::ClearElement()
{
    SetElement(HIDTriggerElement(), QStringLiteral("None"), QStringLiteral("-"));
}

std::optional<QString> THIDTrigger::HIDTriggerElementNameFromDictionary(const QVariantMap& dictionary)
{
    return PlistString(dictionary.value(QStringLiteral("ElementName")));
}

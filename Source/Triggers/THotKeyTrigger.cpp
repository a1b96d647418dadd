#include "Triggers/THotKeyTrigger.h"

#include "Platform/QVFormat.h"
#include "Platform/SystemInfo.h"
#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kKeyCodeKey = QStringLiteral("KeyCode");
const QString kModifiersKey = QStringLiteral("Modifiers");
const QString kFireTypeKey = QStringLiteral("FireType");
const QString kTapCountKey = QStringLiteral("TapCount");
const QString kTriggerRepeatKey = QStringLiteral("TriggerRepeat");

// kHotKeyTriggerFireNamesNames, by fire type.
const char* const kFireNames[] = {"Pressed", "WhileDown", "Released", "Tapped", "TappedOnly", "LongPressed"};

uint32_t RequiredUnsigned(const QVariantMap& dictionary, const QString& key, const char* failure)
{
    const std::optional<qint64> value = PlistIntegerIn(dictionary.value(key), 0, UINT32_MAX);
    if (!value)
        QVThrow(QString::fromLatin1(failure));
    return uint32_t(*value);
}

bool IsTapped(HotKeyTriggerFireType fireType)
{
    return fireType == kHotKeyTriggerFireTapped || fireType == kHotKeyTriggerFireTappedOnly;
}

const char* DescriptionFormatKey(HotKeyTriggerFireType fireType, uint32_t tapCount)
{
    switch (fireType)
    {
    case kHotKeyTriggerFireWhileDown:
        return "tHotKeyTriggerDescWhileDownFormat";
    case kHotKeyTriggerFireReleased:
        return "tHotKeyTriggerDescReleasedFormat";
    case kHotKeyTriggerFireTapped:
        switch (tapCount)
        {
        case 0:
            return "tHotKeyTriggerDescTappedFormat";
        case 1:
            return "tHotKeyTriggerDescTappedOnceFormat";
        case 2:
            return "tHotKeyTriggerDescTappedTwiceFormat";
        default:
            return "tHotKeyTriggerDescTappedTimesFormat";
        }
    case kHotKeyTriggerFireTappedOnly:
        switch (tapCount)
        {
        case 0:
            QVAssertFailed("TappedOnly with a tap count of 0");
            return "tHotKeyTriggerDescTappedFormat";
        case 1:
            return "tHotKeyTriggerDescTappedOnlyOnceFormat";
        case 2:
            return "tHotKeyTriggerDescTappedOnlyTwiceFormat";
        default:
            return "tHotKeyTriggerDescTappedOnlyTimesFormat";
        }
    case kHotKeyTriggerFireLongPressed:
        return "tHotKeyTriggerDescLongPressedFormat";
    case kHotKeyTriggerFirePressed:
    default:
        return "tHotKeyTriggerDescPressedFormat";
    }
}

} // namespace

THotKeyTrigger::THotKeyTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeHotKey)) {}

THotKeyTrigger::THotKeyTrigger(const THotKeyTrigger& other)
    : TBaseTrigger(other), mKeyCode(other.mKeyCode), mModifiers(other.mModifiers), mFireType(other.mFireType),
      mTapCount(other.mTapCount)
{
}

std::unique_ptr<TBaseTrigger> THotKeyTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new THotKeyTrigger(*this));
}

QString THotKeyTrigger::FireTypeName(HotKeyTriggerFireType fireType)
{
    const int index = fireType >= 0 && fireType < int(std::size(kFireNames)) ? fireType : 0;
    return QString::fromLatin1(kFireNames[index]);
}

bool THotKeyTrigger::MatchesHotKey(uint32_t modifiers, uint32_t keyCode) const
{
    return modifiers == mModifiers && keyCode == mKeyCode;
}

void THotKeyTrigger::SetKeystroke(uint32_t modifiers, uint32_t keyCode)
{
    mModifiers = modifiers & kCarbonKeystrokeModifiers;
    mKeyCode = keyCode;
}

void THotKeyTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mKeyCode = RequiredUnsigned(dictionary, kKeyCodeKey, "dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )");
    mModifiers =
        RequiredUnsigned(dictionary, kModifiersKey, "dictionary->Get( CFSTR(\"Modifiers\"), mModifiers )") &
        kCarbonKeystrokeModifiers;
    mFireType = PlistBool(dictionary.value(kTriggerRepeatKey)).value_or(false) ? kHotKeyTriggerFireWhileDown
                                                                               : kHotKeyTriggerFirePressed;
    if (const std::optional<QString> name = PlistString(dictionary.value(kFireTypeKey)))
        for (int i = 0; i < int(std::size(kFireNames)); ++i)
            if (*name == QLatin1String(kFireNames[i]))
                mFireType = HotKeyTriggerFireType(i);
    mTapCount = uint32_t(PlistIntegerIn(dictionary.value(kTapCountKey), 0, UINT32_MAX).value_or(0));
    if (mFireType == kHotKeyTriggerFireTappedOnly && mTapCount == 0)
    {
        QVAssertFailed("TappedOnly hot key with a tap count of 0");
        mFireType = kHotKeyTriggerFireTapped;
    }
}

void THotKeyTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kKeyCodeKey, qint64(mKeyCode));
    dictionary.insert(kModifiersKey, qint64(mModifiers));
    dictionary.insert(kFireTypeKey, FireTypeName(mFireType));
    if (mTapCount != 0 && IsTapped(mFireType))
        dictionary.insert(kTapCountKey, qint64(mTapCount));
}

long THotKeyTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const THotKeyTrigger* hotKey = const_cast<TBaseTrigger&>(other).GetAsHotKeyTrigger();
    if (!hotKey)
    {
        QVAssertFailed("CompareWithSame of a hot-key trigger with another type");
        return 0;
    }
    const int byKey =
        QVLocalizedStandardCompare(SystemDefinedKeys::GetKeyText(mKeyCode, KeyTextFormatSort),
                                   SystemDefinedKeys::GetKeyText(hotKey->mKeyCode, KeyTextFormatSort));
    if (byKey != 0)
        return byKey < 0 ? -1 : 1;
    if (mKeyCode != hotKey->mKeyCode)
        return mKeyCode < hotKey->mKeyCode ? -1 : 1;
    if (mModifiers != hotKey->mModifiers)
        return mModifiers < hotKey->mModifiers ? -1 : 1;
    if (mFireType != hotKey->mFireType)
        return mFireType < hotKey->mFireType ? -1 : 1;
    return 0;
}

double THotKeyTrigger::GetRepeatFireDelay() const
{
    return Platform::SystemInfo::Current().KeyRepeatDelay();
}

double THotKeyTrigger::GetRepeatInterval() const
{
    return Platform::SystemInfo::Current().KeyRepeatInterval();
}

void THotKeyTrigger::UnRegister()
{
    TBaseTrigger::UnRegister();
    mReenableKey = 0;
}

QString THotKeyTrigger::GetKeystrokeText(KeyTextFormat format) const
{
    return SystemDefinedKeys::GetKeystrokeText(mModifiers, mKeyCode, format);
}

QString THotKeyTrigger::GetShortDescription() const
{
    return GetKeystrokeText(KeyTextFormatShort);
}

QString THotKeyTrigger::GetDescription() const
{
    return DescriptionOf(GetKeystrokeText(KeyTextFormatLong));
}

QString THotKeyTrigger::DescriptionOf(const QString& longKeystroke) const
{
    return QVFormat(qvr::localized(QLatin1String(DescriptionFormatKey(mFireType, mTapCount))), longKeystroke,
                    int(mTapCount));
}

void THotKeyTrigger::AddMatchStrings(StringSearchee& searchee) const
{
    // What the base adds, with each form of the keystroke written out once: every one asks
    // the keyboard layout.
    const QString shortKeystroke = GetKeystrokeText(KeyTextFormatShort);
    const QString longKeystroke = GetKeystrokeText(KeyTextFormatLong);
    searchee.AddTrigger(GetTriggerTypeDescription());
    searchee.AddTrigger(DescriptionOf(longKeystroke));
    searchee.AddTrigger(shortKeystroke);
    searchee.AddHotKey(shortKeystroke);
    searchee.AddHotKey(longKeystroke);
}

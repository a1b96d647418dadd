#include "Triggers/TBaseTrigger.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "Triggers/TDraggedFileTrigger.h"
#include "Triggers/TGroupStatusMenuTrigger.h"
#include "Triggers/THIDTrigger.h"
#include "Triggers/THotKeyTrigger.h"
#include "Triggers/TSubroutineTrigger.h"
#include "Triggers/TTriggerManager.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTypedStringTrigger.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

struct TypeInfo
{
    const char* name;
    const char* subtype;
    const char* legacy;
    const char* title;
};

constexpr TypeInfo kTypes[] = {
#define TRIGGER_TYPE(number, name, subtype, legacy, title) {name, subtype, legacy, title},
#include "Triggers/TTriggerTypes.def"
#undef TRIGGER_TYPE
};
static_assert(std::size(kTypes) == kTriggerTypeCount);

const QString kTypeKey = QStringLiteral("MacroTriggerType");
const QString kSubtypeKey = QStringLiteral("ExecuteType");

TriggerType TypeFromDictionary(const QVariantMap& dictionary)
{
    const QString name = PlistString(dictionary.value(kTypeKey)).value_or(QString());
    if (name == QLatin1String("Time"))
    {
        const std::optional<QString> subtype = PlistString(dictionary.value(kSubtypeKey));
        for (int type = 0; subtype && type < kTriggerTypeCount; ++type)
            if (*kTypes[type].subtype && *subtype == QLatin1String(kTypes[type].subtype))
                return TriggerType(type);
        QVThrow(QStringLiteral("gotExecuteType"));
    }
    for (int type = 0; type < kTriggerTypeCount; ++type)
        if (!*kTypes[type].subtype && name == QLatin1String(kTypes[type].name))
            return TriggerType(type);
    for (int type = 0; type < kTriggerTypeCount; ++type)
        if (*kTypes[type].legacy && name == QLatin1String(kTypes[type].legacy))
            return TriggerType(type);
    QVThrow(QStringLiteral("false"));
}

} // namespace

TBaseTrigger::TBaseTrigger(TriggerType type, QVariantMap dictionary) : mType(type)
{
    // The stored type name is written afresh on save (legacy names become current ones).
    dictionary.remove(kTypeKey);
    dictionary.remove(kSubtypeKey);
    if (std::optional<XPackedPlist> packed = XPackedPlist::Pack(dictionary))
        mDictionary = std::move(*packed);
    else
        mUnpackedDictionary = std::move(dictionary);
}

TBaseTrigger::TBaseTrigger(const TBaseTrigger& other)
    : mType(other.mType), mDictionary(other.mDictionary), mUnpackedDictionary(other.mUnpackedDictionary)
{
}

QVariant TBaseTrigger::DictionaryValue(const QString& key) const
{
    return mDictionary.IsNull() ? mUnpackedDictionary.value(key) : mDictionary.Value(key);
}

TBaseTrigger::~TBaseTrigger() = default;

std::unique_ptr<TBaseTrigger> TBaseTrigger::CreateFromPropertyList(const QVariant& value)
{
    std::optional<QVariantMap> dictionary = PlistDictionary(value);
    if (!dictionary)
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    const TriggerType type = TypeFromDictionary(*dictionary);
    switch (type)
    {
    case kTriggerTypeHotKey:
        return std::make_unique<THotKeyTrigger>(std::move(*dictionary));
    case kTriggerTypeTypedString:
        return std::make_unique<TTypedStringTrigger>(type, std::move(*dictionary));
    case kTriggerTypeHID:
        return std::make_unique<THIDTrigger>(type, std::move(*dictionary));
    case kTriggerTypeDraggedFile:
        return std::make_unique<TDraggedFileTrigger>(type, std::move(*dictionary));
    case kTriggerTypeGroupStatusMenu:
        return std::make_unique<TGroupStatusMenuTrigger>(type, std::move(*dictionary));
    case kTriggerTypeSubroutine:
        return std::make_unique<TSubroutineTrigger>(type, std::move(*dictionary));
    default:
        return std::unique_ptr<TBaseTrigger>(new TBaseTrigger(type, std::move(*dictionary)));
    }
}

QString TBaseTrigger::TypeName(TriggerType type)
{
    if (type < 0 || type >= kTriggerTypeCount)
        return QString();
    return QString::fromLatin1(kTypes[type].name);
}

std::unique_ptr<TBaseTrigger> TBaseTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TBaseTrigger(*this));
}

void TBaseTrigger::Register()
{
    if (mIsTriggerRegistered)
        return;
    mIsTriggerRegistered = true;
    if (TTriggerManager* manager = TTriggerManagerDomain::GetTriggerManagerOfType(mType))
        manager->RegisterTrigger(this);
}

void TBaseTrigger::UnRegister()
{
    if (!mIsTriggerRegistered)
        return;
    if (TTriggerManager* manager = TTriggerManagerDomain::GetTriggerManagerOfType(mType))
        manager->UnregisterTrigger(this);
    mIsTriggerRegistered = false;
}

QVariantMap TBaseTrigger::CopyToPropertyList() const
{
    QVariantMap dictionary = mDictionary.IsNull() ? mUnpackedDictionary : mDictionary.ToMap();
    dictionary.insert(kTypeKey, TypeName(mType));
    if (*kTypes[mType].subtype)
        dictionary.insert(kSubtypeKey, QString::fromLatin1(kTypes[mType].subtype));
    return dictionary;
}

void TBaseTrigger::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.AddTrigger(GetTriggerTypeDescription());
    searchee.AddTrigger(GetDescription());
    searchee.AddTrigger(GetShortDescription());
}

QString TBaseTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QString::fromLatin1(kTypes[mType].title));
}

QString TBaseTrigger::GetShortDescription() const
{
    return GetTriggerTypeDescription();
}

QString TBaseTrigger::GetDescription() const
{
    return GetTriggerTypeDescription();
}

int TBaseTrigger::CompareWith(const TBaseTrigger& other) const
{
    if (mType != other.mType)
        return mType < other.mType ? -1 : 1;
    return 0;
}

THotKeyTrigger::THotKeyTrigger(QVariantMap dictionary) : TBaseTrigger(kTriggerTypeHotKey, std::move(dictionary))
{
    const auto keyCode = PlistInteger(DictionaryValue(QStringLiteral("KeyCode")));
    if (!keyCode || *keyCode < 0 || *keyCode > 4294967295LL)
        QVThrow(QStringLiteral("dictionary->Get( CFSTR(\"KeyCode\"), mKeyCode )"));
    mKeyCode = uint32_t(*keyCode);
    const auto modifiers = PlistInteger(DictionaryValue(QStringLiteral("Modifiers")));
    if (modifiers && *modifiers >= 0 && *modifiers <= 4294967295LL)
        mModifiers = uint32_t(*modifiers);
}

std::unique_ptr<TBaseTrigger> THotKeyTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new THotKeyTrigger(*this));
}

QString THotKeyTrigger::GetKeystrokeText() const
{
    // The keyboard layout that names keys arrives with the hot-key trigger itself.
    return GetShortDescription();
}

QString TTypedStringTrigger::GetTypedString() const
{
    return PlistString(DictionaryValue(QStringLiteral("TypedString"))).value_or(QString());
}

#include "Triggers/TBaseTrigger.h"

#include <cmath>

#include "Defines/QVPreferences.h"
#include "Platform/SystemInfo.h"
#include "Triggers/TBaseTriggerTypeManager.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Triggers/TTriggerOwner.h"
#include "Triggers/TTriggerTypeRows.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{


// The "ExecuteType" values accepted on load, with their types.
constexpr std::pair<const char*, TriggerType> kTimeSubtypes[] = {
    {"Login", kTriggerTypeLogin},
    {"Launch", kTriggerTypeEngineLaunch},
    {"Time", kTriggerTypeTime},
    {"While", kTriggerTypePeriodic},
};

const QString kTypeKey = QStringLiteral("MacroTriggerType");
const QString kSubtypeKey = QStringLiteral("ExecuteType");

// Every construction, copies included, takes the next one; 0 never names a trigger.
uint32_t gBaseSerialNumber = 1;

constexpr double kSentinelTolerance = 3.5011993304578937e-7;

bool IsTime(double time, double sentinel)
{
    return std::fabs(time - sentinel) < kSentinelTolerance;
}

TriggerType TypeFromDictionary(const QVariantMap& dictionary)
{
    const QString name = PlistString(dictionary.value(kTypeKey)).value_or(QString());
    if (name == QLatin1String("Time"))
    {
        if (const std::optional<QString> subtype = PlistString(dictionary.value(kSubtypeKey)))
            for (const auto& [subtypeName, type] : kTimeSubtypes)
                if (*subtype == QLatin1String(subtypeName))
                    return type;
        QVThrow(QStringLiteral("gotExecuteType"));
    }
    for (int type = 0; type < kTriggerTypeCount; ++type)
        if (name == QLatin1String(kTriggerTypeRows[type].name))
            return TriggerType(type);
    for (int type = 0; type < kTriggerTypeCount; ++type)
        if (*kTriggerTypeRows[type].legacy && name == QLatin1String(kTriggerTypeRows[type].legacy))
            return TriggerType(type);
    QVThrow(QStringLiteral("false"));
}

} // namespace

// ---- Construction and persistence

TBaseTrigger::TBaseTrigger(const TTriggerFactory* factory)
    : mFactory(factory), mSerialNumber(gBaseSerialNumber++)
{
}

TBaseTrigger::TBaseTrigger(const TBaseTrigger& other)
    : mFactory(other.mFactory), mSerialNumber(gBaseSerialNumber++)
{
}

TBaseTrigger::~TBaseTrigger()
{
    QVAssertText(!mTriggerRepeater, "!mTriggerRepeater");
    QVAssertText(!mIsTriggerRegistered, "!mIsTriggerRegistered");
    mTriggerRepeater.reset();
}

std::unique_ptr<TBaseTrigger> TBaseTrigger::CreateFromPropertyList(const QVariant& value)
{
    if (!PlistIsDictionary(value))
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    const QVariantMap dictionary = value.toMap();
    const TriggerType type = TypeFromDictionary(dictionary);
    std::unique_ptr<TBaseTrigger> trigger = TTriggerFactory::GetTriggerFactory(type)->CreateTrigger();
    trigger->LoadSubclassFromDictionary(dictionary);
    return trigger;
}

QString TBaseTrigger::TypeName(TriggerType type)
{
    if (type < 0 || type >= kTriggerTypeCount)
        return QString();
    return QString::fromLatin1(kTriggerTypeRows[type].name);
}

const char* TBaseTrigger::TimeSubtypeName(TriggerType type)
{
    if (type < 0 || type >= kTriggerTypeCount || !*kTriggerTypeRows[type].subtype)
        return nullptr;
    return kTriggerTypeRows[type].subtype;
}

QVariantMap TBaseTrigger::CopyToPropertyList() const
{
    QVariantMap dictionary;
    const TriggerType type = GetTriggerType();
    dictionary.insert(kTypeKey, TypeName(type));
    if (const char* subtype = TimeSubtypeName(type))
        dictionary.insert(kSubtypeKey, QString::fromLatin1(subtype));
    SaveSubclassToDictionary(dictionary);
    return dictionary;
}

long TBaseTrigger::CompareWith(const TBaseTrigger& other) const
{
    const TriggerType type = GetTriggerType();
    const TriggerType otherType = other.GetTriggerType();
    if (type != otherType)
        return type < otherType ? -1 : 1;
    return CompareWithSame(other);
}

// ---- Defaults of the type operations

double TBaseTrigger::GetRepeatFireDelay() const
{
    QVAssertFailed("GetRepeatFireDelay not overridden");
    return 1;
}

double TBaseTrigger::GetRepeatInterval() const
{
    QVAssertFailed("GetRepeatInterval not overridden");
    return 1;
}

void TBaseTrigger::DoActionList(const QString& value)
{
    if (mMacro)
        mMacro->DoActionList(kDisplayInList, value, this);
}

bool TBaseTrigger::MatchesHotKey(uint32_t, uint32_t) const
{
    return false;
}

QString TBaseTrigger::GetTriggerTypeDescription() const
{
    // The type's own title key, from its row in the type table.
    return qvr::localized(TTriggerFactory::GetTriggerTitleKey(GetTriggerType()));
}

QString TBaseTrigger::GetShortDescription() const
{
    return GetDescription();
}

XIcon TBaseTrigger::GetXIcon() const
{
    return mFactory->GetTriggerIcon();
}

void TBaseTrigger::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.AddTrigger(GetTriggerTypeDescription());
    searchee.AddTrigger(GetDescription());
    searchee.AddTrigger(GetShortDescription());
}

// ---- Registration

void TBaseTrigger::Register()
{
    if (mIsTriggerRegistered)
        return;
    mIsTriggerRegistered = true;
    if (TBaseTriggerTypeManager* manager = TTriggerManagerDomain::GetTriggerManagerOfType(GetTriggerType()))
        manager->RegisterTrigger(this);
}

void TBaseTrigger::UnRegister()
{
    if (!mIsTriggerRegistered)
        return;
    if (mIsTriggerEngaged)
    {
        if (!mIsTriggerRepeating)
            QVLog("always", "!mIsTriggerRepeating for %@", GetDescription());
        DoTriggerReleaseRepeating();
    }
    if (TBaseTriggerTypeManager* manager = TTriggerManagerDomain::GetTriggerManagerOfType(GetTriggerType()))
        manager->UnregisterTrigger(this);
    mIsTriggerRegistered = false;
}

// ---- Firing

void TBaseTrigger::DoTriggerFire(const QString& value)
{
    QVAssertText(!mIsTriggerEngaged, "!mIsTriggerEngaged");
    QVAssertText(!mTriggerRepeater, "!mTriggerRepeater");
    QVLog("Triggers", "Trigger fire, doing macro action list ...");
    if (!mIsTriggerEngaged)
        TriggerEngaged();
    DoActionList(value.isNull() ? GetShortDescription() : value);
    mIsTriggerEngaged = false;
    mTriggerRepeater.reset();
    TriggerReleased();
}

void TBaseTrigger::DoTriggerEngageRepeating(bool fireAtOnce, double delay, double interval, double timeOut)
{
    if (mIsTriggerEngaged)
    {
        QVLog("Triggers", "Trigger is currently engaged, IGNORING");
        return;
    }
    QVLog("Triggers", "Trigger is not currently engaged, engaging ...");
    TriggerEngaged();
    mIsTriggerEngaged = true;
    QVLog("Triggers", "Trigger has repeat, building repeat handler...");
    mTriggerRepeater.reset();
    QVAssertText(!IsTime(delay, kKeyRepeatInterval), "delay != kKeyRepeatInterval");
    QVAssertText(!IsTime(interval, kKeyRepeatThreshold) && !IsTime(interval, kKeyRepeatDefaultTimeOut),
                 "interval != kKeyRepeatThreshold && interval != kKeyRepeatDefaultTimeOut");
    mTriggerRepeater = std::make_unique<TriggerRepeatHandler>(
        this, fireAtOnce, TriggerRepeatHandler::MapTime(delay), TriggerRepeatHandler::MapTime(interval),
        TriggerRepeatHandler::MapTime(timeOut));
}

void TBaseTrigger::DoTriggerReleaseRepeating()
{
    if (!mIsTriggerEngaged)
    {
        QVLog("Triggers", "Trigger is not currently engaged, IGNORING ...");
        return;
    }
    QVLog("Triggers", "Trigger is currently engaged, releasing ...");
    if (!mTriggerRepeater)
    {
        QVAssertFailed("mTriggerRepeater");
        QVLog("always", "!mTriggerRepeater for %@", GetDescription());
    }
    mTriggerRepeater.reset();
    mIsTriggerEngaged = false;
    TriggerReleased();
}

void TBaseTrigger::StopTriggerRepeating() const
{
    mTriggerRepeater.reset();
}

// ---- The repeat handler

TBaseTrigger::TriggerRepeatHandler::TriggerRepeatHandler(TBaseTrigger* trigger, bool fireAtOnce, double delay,
                                                         double interval, double timeOut)
    : XEventLoopTimer(0, interval), mTrigger(trigger), mFireAtOnce(fireAtOnce), mDelay(delay),
      mTimeOut(timeOut), mStartTime(Platform::Clock::Get().EventTime())
{
    QVLog("Triggers", "TriggerRepeatHandler delay %f interval %f", delay, interval);
    mTrigger->TriggerStartedRepeating();
}

TBaseTrigger::TriggerRepeatHandler::~TriggerRepeatHandler()
{
    mTrigger->TriggerStoppedRepeating();
    QVLog("Triggers", "TriggerRepeatHandler::~TriggerRepeatHandler");
}

double TBaseTrigger::TriggerRepeatHandler::MapTime(double time)
{
    if (IsTime(time, kKeyRepeatThreshold))
        return Platform::SystemInfo::Current().KeyRepeatDelay();
    if (IsTime(time, kKeyRepeatInterval))
        return Platform::SystemInfo::Current().KeyRepeatInterval();
    if (IsTime(time, kKeyRepeatDefaultTimeOut))
        return double(QVPreferences::Get(QVPreferences::kMaxKeyRepeatTimeID));
    return time;
}

void TBaseTrigger::TriggerRepeatHandler::HandleTimerEvent()
{
    ++mFireCount;
    QVLog("Triggers", "TriggerRepeatHandler::HandleTimerEvent firecount %ld", long(mFireCount));
    if (mFireCount == 1)
        SetDelayUntilNextFire(mDelay);
    if (mFireAtOnce || mFireCount >= 2)
    {
        TBaseTrigger* trigger = mTrigger;
        trigger->DoActionList(QStringLiteral("Repeat"));
        // The run may have released the trigger, and this handler with it.
        if (trigger->mTriggerRepeater.get() != this)
            return;
    }
    if (!IsTime(mTimeOut, -1) && Platform::Clock::Get().EventTime() > mStartTime + mTimeOut)
    {
        QVLog("Triggers", "TriggerRepeatHandler::HandleTimerEvent timing out");
        mTrigger->DoTriggerReleaseRepeating();
    }
}

// ---- The editor's operations

QString TBaseTrigger::TriggerEditor() const
{
    return TTriggerFactory::GetTriggerFactory(GetTriggerType())->TriggerEditor();
}

bool TBaseTrigger::CanAddMultipleTriggersOfThisType() const
{
    return TTriggerFactory::GetTriggerFactory(GetTriggerType())->CanAddMultipleTriggersOfThisType();
}

QString TBaseTrigger::GetTriggerXML() const
{
    const QVResult<QByteArray> xml = PlistToData(CopyToPropertyList(), PlistFormat::XML);
    return xml ? QString::fromUtf8(xml.value()) : QString();
}

std::unique_ptr<TBaseTrigger> TBaseTrigger::CreateFromTriggerXML(const QString& xml)
{
    if (xml.isEmpty() || xml.size() > kMaximumXMLLength)
        return nullptr;
    const QVResult<QVariant> parsed = PlistFromData(xml.toUtf8());
    if (!parsed || !PlistIsDictionary(parsed.value()))
        return nullptr;
    return CreateFromPropertyList(parsed.value());
}

bool TBaseTrigger::MatchesTextSearch(const StringSearcher& searcher) const
{
    if (searcher.Useless())
        return true;
    StringSearchee searchee;
    AddMatchStrings(searchee);
    return searcher.Matches(searchee);
}

void TTriggerList::InsertValueAtIndex(int64_t index, std::unique_ptr<TBaseTrigger> trigger)
{
    auto it = begin();
    for (int64_t step = 0; step < index; ++step)
    {
        if (it == end())
        {
            QVAssertFailed("it != mTriggers.end()");
            break;
        }
        ++it;
    }
    insert(it, std::move(trigger));
}

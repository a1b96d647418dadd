#include "Triggers/TApplicationTriggerManager.h"

#include "Platform/Clock.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XRunningApplicationsList.h"

namespace
{

// What a broadcast does to each trigger of the application involved.
enum class Reaction
{
    Fire,
    Engage,
    Release,
    Nothing,
};

QString PathValue(const XApplicationIdentifier& application)
{
    // Null (not empty) without a path, so that the trigger passes its short description.
    return application.GetPath().value_or(QString());
}

} // namespace

TApplicationTriggerManager* TApplicationTriggerManager::GetManager()
{
    return dynamic_cast<TApplicationTriggerManager*>(
        TTriggerManagerDomain::GetTriggerManagerOfType(kTriggerTypeApplication));
}

void TApplicationTriggerManager::DoTriggerEngageRepeating(TApplicationTrigger* trigger)
{
    const double last = trigger->LastRepeatActionTime();
    const double interval = trigger->EffectiveRepeatInterval();
    const double now = Platform::Clock::Get().EventTime();
    if (last == -1 || now > last + interval)
        trigger->TBaseTrigger::DoTriggerEngageRepeating(true, interval, interval, -1);
    else
        trigger->TBaseTrigger::DoTriggerEngageRepeating(false, last + interval - now, interval, -1);
}

void TApplicationTriggerManager::RegisterTrigger(TBaseTrigger* base)
{
    TApplicationTrigger* trigger = CastTrigger(base);
    if (!trigger)
    {
        QVAssertFailed("theTrigger");
        return;
    }
    const uint32_t serial = trigger->GetSerialNumber();
    const ApplicationTriggerFireType fireType = trigger->GetFireType();
    if (trigger->GetTarget().GetKind() == kApplicationTargetSpecific)
    {
        const XApplicationIdentifier application = trigger->GetTargetApplication();
        XSerialSet<uint32_t>& serials = mSpecificAppTriggerMap[application];
        if (!serials.Insert(serial))
            QVAssertFailed("!e->second.ContainsValue( serial )");
        if (fireType == kApplicationTriggerFireWhileActive)
        {
            const std::optional<QVRRunningApplication> front = XRunningApplicationsList::GetApplication(1);
            if (front && application.MatchesExistingApplication(XApplicationIdentifier(*front)))
                DoTriggerEngageRepeating(trigger);
        }
        else if (fireType == kApplicationTriggerFireWhileRunning && application.IsRunning())
            DoTriggerEngageRepeating(trigger);
        return;
    }
    if (!mAnyAppTriggerMap.Insert(serial))
        QVAssertFailed("!mAnyAppTriggerMap.ContainsValue( serial )");
    // Some application is always in front and running: these repeat until unregistered.
    if (trigger->IsRepeating())
        DoTriggerEngageRepeating(trigger);
}

void TApplicationTriggerManager::UnregisterTrigger(TBaseTrigger* base)
{
    TApplicationTrigger* trigger = CastTrigger(base);
    if (!trigger)
    {
        QVAssertFailed("theTrigger");
        return;
    }
    if (trigger->GetTarget().GetKind() == kApplicationTargetSpecific)
    {
        const auto entry = mSpecificAppTriggerMap.find(trigger->GetTargetApplication());
        if (entry != mSpecificAppTriggerMap.end())
            entry->second.Remove(trigger->GetSerialNumber());
        return;
    }
    mAnyAppTriggerMap.Remove(trigger->GetSerialNumber());
}

bool TApplicationTriggerManager::GetApplicationTriggers(const XApplicationIdentifier& application,
                                                        bool includeAny,
                                                        std::vector<TApplicationTrigger*>& triggers) const
{
    triggers.clear();
    const auto append = [&triggers](const XSerialSet<uint32_t>& serials)
    {
        for (const uint32_t serial : serials)
            if (auto* trigger = dynamic_cast<TApplicationTrigger*>(GetTriggerBySerialNumber(serial)))
                triggers.push_back(trigger);
    };
    for (const auto& [identifier, serials] : mSpecificAppTriggerMap)
        if (identifier.MatchesExistingApplication(application))
            append(serials);
    if (includeAny)
        append(mAnyAppTriggerMap);
    return !triggers.empty();
}

bool TApplicationTriggerManager::IsRegistered(uint32_t serial) const
{
    if (mAnyAppTriggerMap.Contains(serial))
        return true;
    for (const auto& entry : mSpecificAppTriggerMap)
        if (entry.second.Contains(serial))
            return true;
    return false;
}

namespace
{

// Collects first, then acts: a run may change the registrations.
template <typename ReactionOf>
void React(TApplicationTriggerManager& manager, const XApplicationIdentifier& application, bool includeAny,
           ReactionOf reactionOf)
{
    std::vector<TApplicationTrigger*> triggers;
    if (!manager.GetApplicationTriggers(application, includeAny, triggers))
        return;
    std::vector<uint32_t> serials;
    for (const TApplicationTrigger* trigger : triggers)
        serials.push_back(trigger->GetSerialNumber());
    const QString value = PathValue(application);
    for (const uint32_t serial : serials)
    {
        auto* trigger =
            dynamic_cast<TApplicationTrigger*>(TBaseTriggerTypeManager::GetTriggerBySerialNumber(serial));
        if (!trigger)
            continue;
        switch (reactionOf(*trigger))
        {
        case Reaction::Fire:
            trigger->DoTriggerFire(value);
            break;
        case Reaction::Engage:
            manager.DoTriggerEngageRepeating(trigger);
            break;
        case Reaction::Release:
            trigger->DoTriggerReleaseRepeating();
            break;
        case Reaction::Nothing:
            break;
        }
    }
}

bool IsSpecific(const TApplicationTrigger& trigger)
{
    return trigger.GetTarget().GetKind() == kApplicationTargetSpecific;
}

} // namespace

void TApplicationTriggerManager::HandleFrontAppChanged(const QVRRunningApplication& current,
                                                       const QVRRunningApplication& previous)
{
    if (mTerminated)
        return;
    QVLog("ApplicationTrigger", "TApplicationTriggerManager::HandleFrontAppChanged cur %@",
          current ? current.description() : QStringLiteral("(null)"));
    QVLog("ApplicationTrigger", "TApplicationTriggerManager::HandleFrontAppChanged old %@",
          previous ? previous.description() : QStringLiteral("(null)"));
    if (previous)
        React(*this, XApplicationIdentifier(previous), !previous.isBackgroundApp(),
              [](const TApplicationTrigger& trigger)
              {
                  switch (trigger.GetFireType())
                  {
                  case kApplicationTriggerFireDeactivate:
                      return Reaction::Fire;
                  case kApplicationTriggerFireWhileActive:
                      return IsSpecific(trigger) ? Reaction::Release : Reaction::Nothing;
                  default:
                      return Reaction::Nothing;
                  }
              });
    if (current)
        React(*this, XApplicationIdentifier(current), !current.isBackgroundApp(),
              [](const TApplicationTrigger& trigger)
              {
                  switch (trigger.GetFireType())
                  {
                  case kApplicationTriggerFireActivate:
                      return Reaction::Fire;
                  case kApplicationTriggerFireWhileActive:
                      return IsSpecific(trigger) ? Reaction::Engage : Reaction::Nothing;
                  default:
                      return Reaction::Nothing;
                  }
              });
}

void TApplicationTriggerManager::HandleAppLaunched(const QVRRunningApplication& application)
{
    if (mTerminated)
        return;
    QVLog("ApplicationTrigger", "TApplicationTriggerManager::HandleAppLaunched %@",
          application.description());
    React(*this, XApplicationIdentifier(application), !application.isBackgroundApp(),
          [](const TApplicationTrigger& trigger)
          {
              switch (trigger.GetFireType())
              {
              case kApplicationTriggerFireLaunch:
                  return Reaction::Fire;
              case kApplicationTriggerFireWhileRunning:
                  return IsSpecific(trigger) ? Reaction::Engage : Reaction::Nothing;
              default:
                  return Reaction::Nothing;
              }
          });
}

void TApplicationTriggerManager::HandleAppQuit(const QVRRunningApplication& application)
{
    if (mTerminated)
        return;
    QVLog("ApplicationTrigger", "TApplicationTriggerManager::HandleAppQuit %@ (background: %d)",
          application.description(), int(application.isBackgroundApp()));
    React(*this, XApplicationIdentifier(application), application.qvr_isEverForegroundApp(),
          [](const TApplicationTrigger& trigger)
          {
              switch (trigger.GetFireType())
              {
              case kApplicationTriggerFireQuit:
                  return Reaction::Fire;
              case kApplicationTriggerFireWhileRunning:
                  return IsSpecific(trigger) ? Reaction::Release : Reaction::Nothing;
              default:
                  return Reaction::Nothing;
              }
          });
}

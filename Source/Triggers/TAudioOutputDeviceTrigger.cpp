#include "Triggers/TAudioOutputDeviceTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Utility/Text/QVBasicStringExtension.h"

TAudioOutputDeviceTrigger::TAudioOutputDeviceTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeAudioOutputDevice))
{
}

std::unique_ptr<TBaseTrigger> TAudioOutputDeviceTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TAudioOutputDeviceTrigger(*this));
}

QString TAudioOutputDeviceTrigger::GetTriggerTypeDescription() const
{
    return qvr::localized(QStringLiteral("tAudioOutputDeviceTriggerTitle"));
}

QString TAudioOutputDeviceTrigger::GetDescription() const
{
    return qvr::localized(QStringLiteral("tAudioOutputDeviceTrigger_LongDescription"));
}

QString TAudioOutputDeviceTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tAudioOutputDeviceTrigger_ShortDescription"));
}

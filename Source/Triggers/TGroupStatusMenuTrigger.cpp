#include "Triggers/TGroupStatusMenuTrigger.h"

#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerOwner.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XPropertyList.h"

namespace
{

const QString kAutoRunKey = QStringLiteral("AutoRun");
const QString kDisplayKey = QStringLiteral("Display");

} // namespace

TGroupStatusMenuTrigger::TGroupStatusMenuTrigger()
    : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeGroupStatusMenu))
{
}

std::unique_ptr<TBaseTrigger> TGroupStatusMenuTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TGroupStatusMenuTrigger(*this));
}

void TGroupStatusMenuTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    mAutoRun = PlistBool(dictionary.value(kAutoRunKey)).value_or(false);
    mDisplay = PlistString(dictionary.value(kDisplayKey)).value_or(QString());
}

void TGroupStatusMenuTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kAutoRunKey, mAutoRun);
    dictionary.insert(kDisplayKey, mDisplay.isNull() ? QStringLiteral("") : mDisplay);
}

long TGroupStatusMenuTrigger::CompareWithSame(const TBaseTrigger& other) const
{
    const TGroupStatusMenuTrigger* group = const_cast<TBaseTrigger&>(other).GetGroupStatusMenuTrigger();
    if (!group)
        return 0;
    if (mAutoRun != group->mAutoRun)
        return mAutoRun ? 1 : -1;
    const int byDisplay = QVLocalizedStandardCompare(mDisplay, group->mDisplay);
    return byDisplay < 0 ? -1 : byDisplay > 0 ? 1 : 0;
}

QString TGroupStatusMenuTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tGroupStatusMenuTrigger_ShortDescription"));
}

QString TGroupStatusMenuTrigger::GetDescription() const
{
    if (!GetMacro() || !GetMacro()->OwningGroupDisplaysInMenuBar())
        return qvr::localized(QStringLiteral("tGroupStatusMenuTriggerNoMenu_LongDescription"));
    return qvr::localized(mAutoRun ? QStringLiteral("tGroupStatusMenuTriggerAutoRun_LongDescription")
                                   : QStringLiteral("tGroupStatusMenuTriggerNormal_LongDescription"));
}

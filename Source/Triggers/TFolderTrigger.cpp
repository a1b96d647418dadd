#include "Triggers/TFolderTrigger.h"

#include <QUuid>

#include "Platform/QVFormat.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TTriggerOrder.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kInterestKey = QStringLiteral("Interest");
} // namespace

TFolderTrigger::TFolderTrigger() : TBaseTrigger(TTriggerFactory::GetTriggerFactory(kTriggerTypeFolder)) {}

void TFolderTrigger::SaveSubclassToDictionary(QVariantMap& dictionary) const
{
    dictionary.insert(kInterestKey, mInterest.CopyToPropertyList());
}

void TFolderTrigger::LoadSubclassFromDictionary(const QVariantMap& dictionary)
{
    const auto found = dictionary.constFind(kInterestKey);
    if (found == dictionary.cend())
        throw XException(QStringLiteral("interest"), __FILE__, __LINE__);
    mInterest.LoadFromPropertyList(*found);
}

long TFolderTrigger::CompareWithSame(const TBaseTrigger& base) const
{
    const auto& other = static_cast<const TFolderTrigger&>(base);
    if (const int order = QVLocalizedStandardCompare(mInterest.GetPath(), other.mInterest.GetPath()))
        return order;
    if (const long order = TriggerOrder(mInterest.mObserve, other.mInterest.mObserve))
        return order;
    return TriggerOrder(mInterest.mObserveWhen, other.mInterest.mObserveWhen);
}

std::unique_ptr<TBaseTrigger> TFolderTrigger::Clone() const
{
    return std::unique_ptr<TBaseTrigger>(new TFolderTrigger(*this));
}

QString TFolderTrigger::GetDescription() const
{
    const QString key =
        QStringLiteral("tFolderTrigger%1%2")
            .arg(QLatin1String(kDirectoryMonitorObserveTypeNames[mInterest.mObserve]),
                 QLatin1String(kDirectoryMonitorObserveWhenTypeNames[mInterest.mObserveWhen]));
    return QVFormat(qvr::localized(key), mInterest.GetPath());
}

QString TFolderTrigger::GetShortDescription() const
{
    return qvr::localized(QStringLiteral("tFolderTriggerShortDesc"));
}

void TFolderTrigger::UpdateForPasteOrAdd()
{
    mInterest.mUID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

#include "Actions/Framework/HNestedActionList.h"

#include "Actions/Framework/HExecutorInterface.h"

void HNestedActionList::Save(QVariantMap& dictionary, const HActionListKeys& keys) const
{
    mList->SaveToDictionary(dictionary, mDisclosed, keys);
}

void HNestedActionList::Load(const QVariantMap& dictionary, const HActionListKeys& keys)
{
    auto list = std::make_shared<HActionList>();
    list->LoadActionsFromDictionary(dictionary, mDisclosed, keys);
    mList = std::move(list);
}

void HNestedActionList::Run(const QUuid& trackingID) const
{
    static const QString kHide = QStringLiteral("Hide");
    HExecutorInterface::Get().PrivateExecute(kDisplayHidden, kHide, kHide, QStringLiteral(""), kHide, *mList,
                                             trackingID);
}

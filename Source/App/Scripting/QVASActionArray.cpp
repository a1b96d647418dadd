#include "App/Scripting/QVASActionArray.h"

#include <algorithm>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "App/Scripting/QVASAction.h"
#include "MFramework/QVScriptCommand.h"
#include "XCAF/XErrorHandler.h"

namespace
{
void ActionArrayFail(const QString& text)
{
    qvr::qvr_returnScriptError(QVScriptCommand::kGenericError, text);
}
} // namespace

void QVASActionArray::Build(const std::shared_ptr<const HActionList>& list, const QVASObjectPtr& holder)
{
    if (mObjects)
        return;
    mObjects.emplace();
    if (!list)
        return;
    mObjects->reserve(size_t(list->Count()));
    for (qsizetype i = 0; i < list->Count(); ++i)
    {
        auto object = std::make_shared<QVASAction>(*list->GetAction(i));
        object->setUIDContainer(holder, QStringLiteral("actions"));
        mObjects->push_back(std::move(object));
    }
}

QVASObjectList QVASActionArray::Objects() const
{
    return mObjects ? QVASObjectList(mObjects->begin(), mObjects->end()) : QVASObjectList();
}

QVASObjectPtr QVASActionArray::WithUniqueID(const QString& uid) const
{
    if (uid.isEmpty() || !mObjects)
        return nullptr;
    for (const std::shared_ptr<QVASAction>& object : *mObjects)
        if (object->uniqueID() == uid)
            return object;
    return nullptr;
}

std::optional<qint64> QVASActionArray::InsertionIndex(qint64 index) const
{
    if (index == -1 || index == qint64(0xFFFFFFFF))
        index = Count();
    if (index < 0 || index > Count())
    {
        ActionArrayFail(QStringLiteral("action index too large, which should never happen"));
        return std::nullopt;
    }
    return index;
}

void QVASActionArray::Insert(const std::shared_ptr<QVASAction>& object, qint64 index, const QVASObjectPtr& holder)
{
    if (!mObjects)
        mObjects.emplace();
    mObjects->insert(mObjects->begin() + index, object);
    object->setUIDContainer(holder, QStringLiteral("actions"));
}

bool QVASActionArray::RemoveAt(qint64 index)
{
    if (!mObjects || index < 0 || index >= qint64(mObjects->size()))
    {
        ActionArrayFail(mObjects ? QStringLiteral("action index too large, which should never happen")
                                 : QStringLiteral("action delete requested but no cached array of actions, help!"));
        return false;
    }
    mObjects->erase(mObjects->begin() + index);
    return true;
}

std::optional<qsizetype> QVASActionArray::IndexOf(const QVASAction& object) const
{
    if (mObjects)
    {
        const auto found = std::find_if(mObjects->begin(), mObjects->end(),
                                        [&](const std::shared_ptr<QVASAction>& held) { return held.get() == &object; });
        if (found != mObjects->end())
            return qsizetype(found - mObjects->begin());
    }
    ActionArrayFail(QStringLiteral("action change, but action not found"));
    return std::nullopt;
}

HBaseAction* QVASActionArray::InsertMadeAction(HActionList& list, QVASAction& object, qint64 index)
{
    std::unique_ptr<HBaseAction> made = object.createActionFromMe();
    if (!made)
        return nullptr;
    QVAssertText(index <= list.Count(), "index <= list count");
    HBaseAction* inserted = made.get();
    list.InsertActionAt(std::min<qsizetype>(index, list.Count()), std::move(made));
    return inserted;
}

bool QVASActionArray::ReplaceWithMadeAction(HActionList& list, QVASAction& object, qsizetype index)
{
    if (index >= list.Count())
        return false;
    std::unique_ptr<HBaseAction> made = object.createActionFromMe();
    if (!made)
        return false;
    HBaseAction* replacing = made.get();
    list.SetActionAtIndex(index, std::move(made));
    object.updateToAction(*replacing);
    return true;
}

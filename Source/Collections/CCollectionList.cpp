#include "Collections/CCollectionList.h"

#include "Collections/CUnreadableCollection.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kCollectionListKey = QStringLiteral("CollectionList");
} // namespace

CCollectionList::CCollectionList(const CCollectionList& other) : mCurrent(other.mCurrent)
{
    mCollections.reserve(other.mCollections.size());
    for (const auto& collection : other.mCollections)
        mCollections.push_back(collection->Clone());
}

CCollectionList& CCollectionList::operator=(const CCollectionList& other)
{
    if (this != &other)
        *this = CCollectionList(other);
    return *this;
}

CCollectionList::~CCollectionList()
{
    Clear();
}

void CCollectionList::Clear()
{
    // Last first, as they were made.
    while (!mCollections.empty())
        mCollections.pop_back();
    mCurrent = 0;
}

void CCollectionList::AppendCollection(std::unique_ptr<CBaseCollection> collection)
{
    QVAssert(collection);
    if (collection)
        mCollections.push_back(std::move(collection));
}

void CCollectionList::LoadFromPropertyList(const QVariant& value)
{
    Clear();
    const std::optional<QVariantMap> dictionary = PlistDictionary(value);
    if (!dictionary)
        return;
    const std::optional<QVariantList> elements = PlistArray(dictionary->value(kCollectionListKey));
    if (!elements)
        return;
    mCollections.reserve(size_t(elements->size()));
    for (const QVariant& element : *elements)
    {
        try
        {
            mCollections.push_back(CBaseCollection::CreateFromPropertyList(element));
        }
        catch (const XException& exception)
        {
            QVLog("always", "A collection could not be read (%@); it is kept as it is and yields nothing",
                  exception.Message());
            mCollections.push_back(std::make_unique<CUnreadableCollection>(element, exception.Message()));
        }
    }
}

QVariantMap CCollectionList::CopyToPropertyList() const
{
    QVariantList elements;
    elements.reserve(qsizetype(mCollections.size()));
    for (const auto& collection : mCollections)
    {
        try
        {
            elements.append(collection->ListElementValue());
        }
        catch (const XException& exception)
        {
            exception.Log(QStringLiteral("CCollectionList::CopyToPropertyList"));
        }
    }
    return QVariantMap{{kCollectionListKey, elements}};
}

void CCollectionList::CollectionTestStart()
{
    mCurrent = 0;
    if (!mCollections.empty())
        mCollections.front()->CollectionTestStart();
}

CollectionAnswer CCollectionList::CollectionGetNext()
{
    const qsizetype count = GetCount();
    while (mCurrent < count)
    {
        CollectionAnswer answer = mCollections[size_t(mCurrent)]->CollectionGetNext();
        if (!answer.IsNothing())
            return answer;
        if (++mCurrent < count)
            mCollections[size_t(mCurrent)]->CollectionTestStart();
    }
    return CollectionAnswer::Nothing();
}

void CCollectionList::CollectionTestAbort()
{
    if (mCurrent >= 0 && mCurrent < GetCount())
        mCollections[size_t(mCurrent)]->CollectionTestAbort();
}

void CCollectionList::AddMatchStrings(StringSearchee& searchee) const
{
    for (const auto& collection : mCollections)
        collection->AddMatchStrings(searchee);
}

void CCollectionList::SetCollectionAtIndex(qsizetype index, std::unique_ptr<CBaseCollection> collection)
{
    std::unique_ptr<CBaseCollection>& slot = mCollections[size_t(index)];
    if (slot.get() == collection.get())
    {
        // The caller handed back the object the list owns: keep one owner.
        (void)collection.release();
        return;
    }
    slot = std::move(collection);
}

void CCollectionList::RemoveCollectionAtIndex(qsizetype index)
{
    mCollections.erase(mCollections.begin() + index);
}

void CCollectionList::UpdateToDefaultValues(bool forNewAction)
{
    for (const auto& collection : mCollections)
        collection->UpdateToDefaultValues(forNewAction);
}

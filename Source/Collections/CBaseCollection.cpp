#include "Collections/CBaseCollection.h"

#include "Defines/QVPreferences.h"
#include "Defines/QVWikiHelpData.h"

#include "Collections/CApplicationsCollection.h"
#include "Collections/CDictionariesCollection.h"
#include "Collections/CDictionaryKeysCollection.h"
#include "Collections/CFilesCollection.h"
#include "Collections/CFinderSelectionCollection.h"
#include "Collections/CFoundImagesCollection.h"
#include "Collections/CJSONCollection.h"
#include "Collections/CLinesInCollection.h"
#include "Collections/CPastClipboardsCollection.h"
#include "Collections/CRangeCollection.h"
#include "Collections/CSubstringsInCollection.h"
#include "Collections/CVariablesCollection.h"
#include "Collections/CVolumesCollection.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kCollectionTypeKey = QStringLiteral("CollectionType");
const QString kCollectionType2Key = QStringLiteral("CollectionType2");

std::unique_ptr<CBaseCollection> MakeDefault(CollectionType type)
{
#define QV_MAKE_Class(Name, Class) std::make_unique<Class>()
    switch (type)
    {
#define QV_COLLECTION_TYPE(Name, Class, Icon, Binding)                                                       \
    case CollectionType::Name:                                                                               \
        return QV_MAKE_##Binding(Name, Class);
#include "Collections/CCollectionTypes.def"
#undef QV_COLLECTION_TYPE
    }
#undef QV_MAKE_Class
    return nullptr;
}

// The type a stored name gives, with the names older versions wrote.
std::optional<CollectionType> TypeFromStored(const QVariantMap& dictionary)
{
    if (const std::optional<QString> name = PlistString(dictionary.value(kCollectionType2Key)))
        if (const std::optional<CollectionType> type = CollectionTypeFromName(*name))
            return type;
    const std::optional<QString> name = PlistString(dictionary.value(kCollectionTypeKey));
    if (!name)
        return std::nullopt;
    if (const std::optional<CollectionType> type = CollectionTypeFromName(*name))
        return type;
    if (name->isEmpty())
        return CollectionType::PastClipboards;
    if (*name == QLatin1StringView("LinesInClipboard") || *name == QLatin1StringView("LinesInVariable") ||
        *name == QLatin1StringView("LinesInFile"))
        return CollectionType::LinesIn;
    return std::nullopt;
}
} // namespace

CBaseCollection::~CBaseCollection() = default;

void CBaseCollection::WriteWikiHelpData()
{
    if (!QVPreferences::Get(QVPreferences::kWriteHelpFilesID))
        return;
    QString text;
    for (int32_t type = 0; type < kCollectionTypeCount; ++type)
        if (const std::unique_ptr<CBaseCollection> made = Create(static_cast<CollectionType>(type)))
            text += made->WikiName() + QLatin1Char('\n');
    QVPreferences::WriteWikiHelpData(QStringLiteral("Collections.txt"), text);
}

std::unique_ptr<CBaseCollection> CBaseCollection::Create(CollectionType type, const QVariantMap* dictionary)
{
    if (!CollectionTypeIsValid(int32_t(type)))
        return nullptr;
    std::unique_ptr<CBaseCollection> collection = MakeDefault(type);
    if (collection && dictionary)
        collection->LoadSubclassFromDictionary(*dictionary);
    return collection;
}

std::unique_ptr<CBaseCollection> CBaseCollection::CreateFromPropertyList(const QVariant& value)
{
    if (!PlistIsDictionary(value))
        QVThrow(QStringLiteral("dictionary && dictionary->IsCorrectTypeID()"));
    const QVariantMap& dictionary = *static_cast<const QVariantMap*>(value.constData());
    const std::optional<CollectionType> type = TypeFromStored(dictionary);
    if (!type)
        QVThrow(QStringLiteral("good"));
    return Create(*type, &dictionary);
}

QVariantMap CBaseCollection::CopyToPropertyList() const
{
    QVariantMap dictionary{{kCollectionTypeKey, CollectionTypeName(GetCollectionType())}};
    SaveSubclassToDictionary(dictionary);
    return dictionary;
}

int CBaseCollection::CompareWithSame(const CBaseCollection& other) const
{
    QVAssertText(GetCollectionType() == other.GetCollectionType(),
                 "GetCollectionType() == other.GetCollectionType()");
    return 0;
}

int CBaseCollection::Compare(const CBaseCollection& other) const
{
    if (const int order =
            CollectionSupport::CompareValue(int32_t(GetCollectionType()), int32_t(other.GetCollectionType())))
        return order;
    return CompareWithSame(other);
}

void CBaseCollection::CollectionTestStart()
{
    mPosition = 0;
    mResults = CollectionTestGetResults();
}

CollectionAnswer CBaseCollection::CollectionGetNext()
{
    if (mPosition < mResults.size())
        return CollectionAnswer::Item(mResults.at(mPosition++));
    return CollectionAnswer::Nothing();
}

void CBaseCollection::CollectionTestAbort()
{
    mResults.clear();
    mPosition = 0;
}

QString CBaseCollection::TitleText(const char* prefix) const
{
    return qvr::localized(QLatin1StringView(prefix) + CollectionTypeName(GetCollectionType()) +
                          QLatin1StringView("Title"));
}

QString CBaseCollection::GetCollectionEditorDescription() const
{
    return TitleText("cle");
}

QString CBaseCollection::GetCollectionTypeDescription() const
{
    return TitleText("cl");
}

XIcon CBaseCollection::GetXIcon() const
{
    // One shared icon per type, built on first use.
    static XIcon icons[kCollectionTypeCount];
    const auto index = int32_t(GetCollectionType());
    if (!CollectionTypeIsValid(index))
        return XIcon(QVIconRegistry::kGenericDocument);
    if (!icons[index].Defined())
        icons[index] = XIcon(CollectionTypeIcon(GetCollectionType()));
    return icons[index];
}

void CBaseCollection::AddMatchStrings(StringSearchee& searchee) const
{
    searchee.Add(GetCollectionTypeDescription());
    searchee.Add(GetDescription());
}

QString CBaseCollection::WikiName() const
{
    QString name = GetCollectionTypeDescription();
    name.remove(QStringLiteral(" Collection"));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.remove(QLatin1Char('\''));
    name.remove(QChar(0x2019));
    return name;
}

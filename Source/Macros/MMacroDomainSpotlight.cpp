// The macro domain's export to the editor's searchable index: rebuilt after loads and saves only
// when a name or UID changed (a digest of them decides), or whenever the desktop asks for it.
#include <algorithm>
#include <array>
#include <vector>

#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroSmartGroup.h"
#include "Macros/MSearchableIndex.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Text/StringSearchee.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kBundleIdentifier = QStringLiteral("com.tollmere.quavrel.editor");
// All zero: nothing exported yet, or a partial reindex happened since.
std::array<uint8_t, 16> gLastSpotlightExportMD5{};

struct ExportedObject
{
    QString uid;
    MMacro* macro = nullptr;
    MMacroGroup* group = nullptr;
    MMacroSmartGroup* smartGroup = nullptr;
};

std::vector<ExportedObject> CollectSortedObjects()
{
    std::vector<ExportedObject> objects;
    MMacroDomain::DoForEveryMacro(
        [&](MMacroGroup*, MMacro* macro) { objects.push_back({macro->GetUID(), macro, nullptr, nullptr}); });
    MMacroDomain::DoForEveryMacroSmartGroup(
        [&](MMacroSmartGroup* smartGroup) { objects.push_back({smartGroup->GetUID(), nullptr, nullptr, smartGroup}); });
    MMacroDomain::DoForEveryMacroGroup(
        [&](MMacroGroup* group) { objects.push_back({group->GetUID(), nullptr, group, nullptr}); });
    std::stable_sort(objects.begin(), objects.end(),
                     [](const ExportedObject& a, const ExportedObject& b) { return a.uid < b.uid; });
    return objects;
}

QString NameOf(const ExportedObject& object)
{
    if (object.macro)
        return object.macro->GetName();
    if (object.group)
        return object.group->GetName();
    return object.smartGroup->GetName();
}

std::array<uint8_t, 16> DigestOf(const std::vector<ExportedObject>& objects)
{
    MMD5::Running running;
    for (const ExportedObject& object : objects)
    {
        const QByteArray uid = object.uid.toUtf8();
        const QByteArray name = NameOf(object).toUtf8();
        running.Append(uid.constData(), size_t(uid.size()));
        running.Append(name.constData(), size_t(name.size()));
    }
    const QByteArray hex = running.Finish().toLatin1();
    const QByteArray bytes = QByteArray::fromHex(hex);
    std::array<uint8_t, 16> digest{};
    std::copy_n(bytes.constData(), std::min<qsizetype>(bytes.size(), 16), digest.begin());
    return digest;
}

MSearchableItem SearchableItemForObject(const ExportedObject& object)
{
    MSearchableItem item;
    item.uniqueIdentifier = object.uid;
    item.domainIdentifier = kBundleIdentifier;
    item.creator = QStringLiteral("Quavrel");
    item.title = NameOf(object);
    QString description;
    if (object.macro)
    {
        item.contentType = QStringLiteral("com.tollmere.quavrel.item.macro");
        description = QStringLiteral("Macro");
        if (MMacroGroup* group = object.macro->GetOwningGroup())
        {
            item.containerDisplayName = group->GetName();
            item.containerTitle = group->GetName();
            item.containerIdentifier = group->GetUID();
        }
        StringSearchee searchee;
        object.macro->AddMatchStrings(searchee);
        StringSearchee::ContentAttributes attributes;
        searchee.AddContentCreationModificationText(attributes);
        item.textContent = attributes.textContent;
        item.contentCreationDate = attributes.contentCreationDate;
        item.contentModificationDate = attributes.contentModificationDate;
        item.lastUsedDate = attributes.lastUsedDate;
    }
    else if (object.group)
    {
        item.contentType = QStringLiteral("com.tollmere.quavrel.item.macrogroup");
        description = QStringLiteral("Macro Group");
    }
    else
    {
        item.contentType = QStringLiteral("com.tollmere.quavrel.item.smartgroup");
        description = QStringLiteral("Smart Group");
    }
    item.contentDescription = description;
    item.keywords = QStringList{item.title, description, QStringLiteral("Quavrel")};
    return item;
}

double Seconds()
{
    return Platform::Clock::Get().EventTime();
}
} // namespace

void MMacroDomain::ExportToSpotlightIndex()
{
    ExportToSpotlightIndex(nullptr, gLastSpotlightExportMD5, nullptr);
}

void MMacroDomain::ExportToSpotlightIndex(MSearchableIndex* index, std::function<void()> completion)
{
    ExportToSpotlightIndex(index, std::nullopt, std::move(completion));
}

void MMacroDomain::ExportToSpotlightIndex(MSearchableIndex* index, const std::optional<std::array<uint8_t, 16>>& previous,
                                          std::function<void()> completion)
{
    QVLog("ExportToSpotlightIndex", "Index All SearchableItems");
    if (!MSearchableIndex::IsIndexingAvailable())
    {
        if (completion)
            completion();
        return;
    }
    MSearchableIndex& target = index ? *index : MSearchableIndex::Default();
    const double start = Seconds();
    const std::vector<ExportedObject> objects = CollectSortedObjects();
    const std::array<uint8_t, 16> digest = DigestOf(objects);
    QVLog("ExportToSpotlightIndex", "ExportToSpotlightIndex check Time used %f", Seconds() - start);
    if (previous && !completion && digest == *previous)
    {
        QVLog("ExportToSpotlightIndex", "ExportToSpotlightIndex ignoring reindex, nothing of relevance has changed");
        return;
    }
    std::vector<MSearchableItem> items;
    items.reserve(objects.size());
    for (const ExportedObject& object : objects)
        items.push_back(SearchableItemForObject(object));
    target.DeleteAllSearchableItems([&target, items = std::move(items), completion, start](
                                        const std::optional<QString>& error) {
        if (error)
            QVLog("always", "Spotlight indexSearchableItems delete returned error %@", *error);
        target.IndexSearchableItems(items, [completion, start](const std::optional<QString>& error) {
            if (error)
                QVLog("always", "Spotlight indexSearchableItems add returned error %@", *error);
            if (completion)
            {
                QVLog("ExportToSpotlightIndex", "Spotlight call acknowledgementHandler B");
                completion();
            }
            QVLog("ExportToSpotlightIndex", "Spotlight index finished Time used %f", Seconds() - start);
        });
    });
    QVLog("ExportToSpotlightIndex", "ExportToSpotlightIndex total Time used %f", Seconds() - start);
    gLastSpotlightExportMD5 = digest;
}

void MMacroDomain::ExportToSpotlightIndexWithIdentifiers(MSearchableIndex* index, const QStringList& identifiers,
                                                         std::function<void()> completion)
{
    QVLog("ExportToSpotlightIndex", "Reindex SearchableItems With Identifiers");
    if (!MSearchableIndex::IsIndexingAvailable())
    {
        if (completion)
        {
            QVLog("ExportToSpotlightIndex", "Spotlight call acknowledgementHandler C");
            completion();
        }
    }
    else
    {
        MSearchableIndex& target = index ? *index : MSearchableIndex::Default();
        std::vector<MSearchableItem> items;
        QStringList gone;
        for (const QString& identifier : identifiers)
        {
            MMacroSerializedObject* found = MMacroSerializedObject::FindObjectByUID(identifier);
            ExportedObject object{identifier, dynamic_cast<MMacro*>(found), dynamic_cast<MMacroGroup*>(found),
                                  dynamic_cast<MMacroSmartGroup*>(found)};
            if (object.macro || object.group || object.smartGroup)
                items.push_back(SearchableItemForObject(object));
            else
                gone << identifier;
        }
        target.DeleteSearchableItems(gone, [&target, items = std::move(items), completion](
                                               const std::optional<QString>& error) {
            if (error)
                QVLog("always", "Spotlight reindexSearchableItems delete returned error %@", *error);
            target.IndexSearchableItems(items, [completion](const std::optional<QString>& error) {
                if (error)
                    QVLog("always", "Spotlight reindexSearchableItems add returned error %@", *error);
                if (completion)
                {
                    QVLog("ExportToSpotlightIndex", "Spotlight call acknowledgementHandler B");
                    completion();
                }
            });
        });
    }
    gLastSpotlightExportMD5 = {};
}

void MMacroDomain::ResetSpotlightExportForTesting()
{
    gLastSpotlightExportMD5 = {};
}

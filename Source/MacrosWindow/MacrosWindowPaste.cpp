// Paste and duplicate of macros and groups in the Macros window. Whatever comes from the
// clipboard comes from any X client: it is bounded, parsed only by our property-list reader, and
// every object made from it is made inside one insertion, so UIDs are kept only while free and
// references among the pasted objects follow them. A value that does not parse changes nothing.
#include <algorithm>
#include <functional>
#include <memory>
#include <set>

#include "EditorFields/Icons/IconChooserImageView.h"
#include "MFramework/XIcon.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroInsertion.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowCommands.h"
#include "MacrosWindow/MacrosWindowInterface.h"
#include "ThemeEditor/ThemeEditorPasteboardItem.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
using Selection = MacrosCommandSelection;
namespace Board = MacrosWindowCommands::MacrosPasteboard;

// The array a pasted value holds; none for anything else, too large or unreadable.
std::optional<QVariantList> PastedArray(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > MacrosWindowCommands::kMaximumPastedBytes)
        return std::nullopt;
    const QVResult<QVariant> plist = PlistFromData(data);
    if (!plist)
    {
        QVLog("MacrosWindow", "A pasted value is no property list: %@", plist.error());
        return std::nullopt;
    }
    return PlistArray(plist.value());
}

// Reads `type` off the clipboard without waiting for its owner, then hands the bytes over.
void ReadType(const QString& type, std::function<void(std::optional<QByteArray>)> done)
{
    Platform::XPasteboard::Current().ReadFirst(
        {type}, [done = std::move(done)](const Platform::XPasteboard::FirstEntry& entry) {
            if (!entry || !entry.value())
                return done(std::nullopt);
            done(entry.value()->Bytes());
        });
}

template <typename Object>
std::unique_ptr<Object> LoadOne(const QVariant& element)
{
    try
    {
        return std::make_unique<Object>(element);
    }
    catch (const XException& exception)
    {
        exception.Log(QStringLiteral("Paste"));
    }
    return nullptr;
}
} // namespace

MMacroGroup* MacrosWindowCommands::PasteDestination(const Selection& selection)
{
    return selection.groups.size() == 1 ? selection.groups.front()->macroGroup() : nullptr;
}

namespace
{
const QString kThemeType = ThemeEditorPasteboardItem::kType;
const QString kXIconType = IconChooserImageView::kXIconType;
const QString kHasXIconType = IconChooserImageView::kHasXIconImageType;

bool HasThemePastableGroups(const Selection& selection)
{
    const auto& rows = selection.groups;
    return !rows.empty() && std::none_of(rows.begin(), rows.end(), [](const auto& row) {
        return !row || row->isDisabledGroupHolder() || row->isMacroSmartGroup() || row->isDefaultMacroGroup();
    });
}

bool HasIconPastableGroups(const Selection& selection)
{
    const auto& rows = selection.groups;
    return !rows.empty() &&
           std::none_of(rows.begin(), rows.end(), [](const auto& row) { return !row || row->isDisabledGroupHolder(); });
}

// What a paste of the list does with what the clipboard offers, in the order of the cases.
enum class PasteCase
{
    kNothing,
    kGroups,
    kMacros,
    kTheme,
    kMacroIcons,
    kGroupIcons,
};

PasteCase CaseFor(const Selection& selection, MacrosWindowCommands::PasteList list, const QStringList& offered)
{
    using List = MacrosWindowCommands::PasteList;
    if (offered.contains(Board::kMacroGroupsType))
        return PasteCase::kGroups;
    if (offered.contains(Board::kMacrosType) && MacrosWindowCommands::PasteDestination(selection))
        return PasteCase::kMacros;
    if (list == List::kGroups && offered.contains(kThemeType) && HasThemePastableGroups(selection))
        return PasteCase::kTheme;
    if (list == List::kMacros && offered.contains(kHasXIconType) && !selection.macros.empty())
        return PasteCase::kMacroIcons;
    if (list == List::kGroups && offered.contains(kHasXIconType) && HasIconPastableGroups(selection))
        return PasteCase::kGroupIcons;
    return PasteCase::kNothing;
}

// The icon type to read: our own saved form, else a picture.
QString IconTypeFor(const QStringList& offered)
{
    for (const QString& type : {kXIconType, QStringLiteral("image/png"), QStringLiteral("image/tiff")})
        if (offered.contains(type))
            return type;
    return {};
}
} // namespace

bool MacrosWindowCommands::CanPaste(const Selection& selection, PasteList list, const QStringList& offered)
{
    const bool groupsList = list == PasteList::kGroups;
    if (offered.contains(Board::kMacrosType) && PasteDestination(selection))
        return true;
    if (groupsList && offered.contains(kThemeType) && HasThemePastableGroups(selection))
        return true;
    if (groupsList && offered.contains(Board::kMacroGroupsType))
        return true;
    if (!groupsList && offered.contains(kHasXIconType) && !selection.macros.empty())
        return true;
    return groupsList && offered.contains(kHasXIconType) && HasIconPastableGroups(selection);
}

void MacrosWindowCommands::Paste(const Selection& selection, PasteList list, const QStringList& offered)
{
    // The record of the selection outlives this call: the window that made it may not.
    switch (CaseFor(selection, list, offered))
    {
    case PasteCase::kNothing:
        return;
    case PasteCase::kGroups:
        ReadType(Board::kMacroGroupsType, [selection](std::optional<QByteArray> groups) {
            if (groups)
                PasteMacroGroupArray(selection, *groups);
        });
        return;
    case PasteCase::kMacros:
    {
        const QString uid = PasteDestination(selection)->GetUID();
        ReadType(Board::kMacrosType, [selection, uid](std::optional<QByteArray> macros) {
            // The group may have gone while the value was on its way.
            auto* group = dynamic_cast<MMacroGroup*>(MMacroSerializedObject::FindObjectByUID(uid));
            if (macros && group)
                PasteMacros(selection, *group, *macros);
        });
        return;
    }
    case PasteCase::kTheme:
        ReadType(kThemeType, [selection](std::optional<QByteArray> theme) {
            if (theme)
                PasteThemedPaletteInfo(selection, *theme);
        });
        return;
    case PasteCase::kMacroIcons:
    case PasteCase::kGroupIcons:
    {
        const bool groups = list == PasteList::kGroups;
        const QString type = IconTypeFor(offered);
        if (type.isEmpty())
            return;
        ReadType(type, [selection, groups, type](std::optional<QByteArray> bytes) {
            if (bytes)
                PasteXIcon(selection, groups, type, *bytes);
        });
        return;
    }
    }
}

bool MacrosWindowCommands::PasteThemedPaletteInfo(const Selection& selection, const QByteArray& data)
{
    const std::optional<QVariantMap> dictionary = ThemeEditorPasteboardItem::DictionaryFromBytes(data);
    if (!dictionary)
        return false;
    const ThemedPaletteInfo settings = ThemeEditorPasteboardItem::SettingsFromDictionary(*dictionary);
    // The group editor's group alone while it is shown, else every selected macro group.
    std::vector<MMacroGroup*> targets;
    for (const auto& row : selection.groups)
        if (MMacroGroup* group = row ? row->macroGroup() : nullptr)
        {
            targets.push_back(group);
            if (selection.detail == MacrosCommandSelection::Detail::kGroup)
                break;
        }
    MacrosWindowChange::ObjectSet changed;
    for (MMacroGroup* group : targets)
    {
        group->SetPaletteStyle(settings);
        changed.insert(group);
    }
    MacrosWindowInterface::NoteChange(QStringLiteral("Theme Change"),
                                      MacrosWindowChange(kMacrosWindowChangeThemeChanged, selection.source, changed));
    return true;
}

bool MacrosWindowCommands::PasteXIcon(const Selection& selection, bool groups, const QString& type,
                                      const QByteArray& data)
{
    if (data.isEmpty() || data.size() > kMaximumPastedBytes)
        return false;
    XIcon icon;
    if (type == kXIconType)
        icon = XIcon::FromSavedData(QString::fromUtf8(data));
    else if (const std::optional<QVImage> image = QVImage::FromEncodedData(data))
        icon = XIcon(*image);
    if (!icon.GetSavedData().isValid())
        return false;
    MacrosWindowChange::ObjectSet changed;
    std::vector<MMacroSerializedObject*> targets;
    if (groups)
    {
        for (const auto& row : selection.groups)
        {
            MMacroSerializedObject* entry = row && !row->isDisabledGroupHolder() ? row->macroGroupEntry() : nullptr;
            if (!entry)
            {
                // Icons set so far stay, and nothing is committed.
                QVAssertFailed("entry");
                return false;
            }
            entry->SetCustomIcon(icon);
            changed.insert(entry);
        }
    }
    else
        for (const auto& row : selection.macros)
            if (MMacro* macro = row ? row->macro() : nullptr)
            {
                macro->SetCustomIcon(icon);
                changed.insert(macro);
            }
    if (changed.empty())
        return false;
    MacrosWindowInterface::NoteChange(
        QStringLiteral("Paste Icons"),
        MacrosWindowChange(groups ? kMacrosWindowChangeGroupsChanged : kMacrosWindowChangeMacrosChanged,
                           selection.source, changed));
    return true;
}

bool MacrosWindowCommands::TryPaste(const Selection& selection, const QStringList& offered)
{
    if (offered.contains(Board::kMacrosType))
    {
        if (!PasteDestination(selection))
            return false;
        Paste(selection, PasteList::kMacros, {Board::kMacrosType});
        return true;
    }
    if (offered.contains(Board::kMacroGroupsType))
    {
        Paste(selection, PasteList::kGroups, {Board::kMacroGroupsType});
        return true;
    }
    return false;
}

bool MacrosWindowCommands::PasteMacroGroupArray(const Selection& selection, const QByteArray& data)
{
    const std::optional<QVariantList> array = PastedArray(data);
    if (!array)
        return false;
    MMacroDomain& domain = *MMacroDomain::Get();
    MMacroInsertion::Start();
    std::set<MMacroSerializedObject*> added;
    for (const QVariant& element : *array)
    {
        // Only a dictionary can be either kind; anything else is skipped like an entry that
        // does not load.
        if (!PlistDictionary(element))
        {
            QVLog("always", "A pasted entry that is no dictionary was skipped");
            continue;
        }
        if (MMacroGroup::LooksLikeMacroGroupAndNotMacroSmartGroup(element))
        {
            if (auto group = LoadOne<MMacroGroup>(element))
            {
                added.insert(group.get());
                domain.InsertMacroGroup(std::move(group));
            }
        }
        else if (auto smartGroup = LoadOne<MMacroSmartGroup>(element))
        {
            added.insert(smartGroup.get());
            domain.InsertMacroSmartGroup(std::move(smartGroup));
        }
    }
    MMacroInsertion::Finish(added);
    // A value none of whose entries loaded changes nothing, so it leaves no undo step either.
    if (added.empty())
        return false;
    MacrosWindowInterface::NoteChange(QStringLiteral("Paste"),
                                      MacrosWindowChange(kMacrosWindowChangeGroupsAdded, selection.source,
                                                         kMacrosWindowChangeSelect,
                                                         MacrosWindowChange::ObjectSet(added.begin(), added.end())));
    return true;
}

std::vector<MMacro*> MacrosWindowCommands::InsertMacrosFromPlist(const QVariantList& array, MMacroGroup& destination)
{
    std::vector<MMacro*> added;
    MMacroInsertion::Start();
    for (const QVariant& element : array)
        if (auto macro = LoadOne<MMacro>(element))
        {
            added.push_back(macro.get());
            destination.InsertMacro(macro.release());
        }
    MMacroInsertion::Finish(added);
    return added;
}

bool MacrosWindowCommands::PasteMacros(const Selection& selection, MMacroGroup& destination, const QByteArray& data)
{
    const std::optional<QVariantList> array = PastedArray(data);
    if (!array)
        return false;
    const std::vector<MMacro*> added = InsertMacrosFromPlist(*array, destination);
    if (added.empty())
        return false;
    MacrosWindowInterface::NoteChange(QStringLiteral("Paste"),
                                      MacrosWindowChange(kMacrosWindowChangeMacrosAdded, selection.source,
                                                         kMacrosWindowChangeSelect,
                                                         MacrosWindowChange::ObjectSet(added.begin(), added.end())));
    return true;
}

void MacrosWindowCommands::DuplicateMacros(const Selection& selection, const std::vector<MMacro*>& macros)
{
    MMacroInsertion::Start();
    std::vector<MMacro*> copies;
    for (const MMacro* macro : macros)
    {
        MMacroGroup* group = macro ? macro->GetOwningGroup() : nullptr;
        if (!group)
            continue;
        std::unique_ptr<MMacro> copy = macro->Clone(CloneFor::kInsertion);
        copy->SetName(macro->GetName() + QStringLiteral(" copy"));
        copies.push_back(copy.get());
        group->InsertMacro(copy.release());
    }
    MMacroInsertion::Finish(copies);
    MacrosWindowInterface::NoteChange(
        qvr::stringWithNumber(int32_t(copies.size()), QStringLiteral("qvDuplicate1Macro"),
                              QStringLiteral("qvDuplicateNMacros")),
        MacrosWindowChange(kMacrosWindowChangeMacrosAdded, selection.source, kMacrosWindowChangeSelectAndEdit,
                           MacrosWindowChange::ObjectSet(copies.begin(), copies.end())));
}

void MacrosWindowCommands::DuplicateMacroGroups(const Selection& selection,
                                                const MacroGroupListController::GroupControllers& rows)
{
    MMacroDomain& domain = *MMacroDomain::Get();
    MMacroInsertion::Start();
    std::set<MMacroSerializedObject*> copies;
    for (const auto& row : rows)
    {
        if (const MMacroGroup* group = row ? row->macroGroup() : nullptr)
        {
            std::unique_ptr<MMacroGroup> copy = group->Clone(CloneFor::kInsertion);
            copy->SetName(group->GetName() + QStringLiteral(" copy"));
            copies.insert(copy.get());
            domain.InsertMacroGroup(std::move(copy));
        }
        else if (const MMacroSmartGroup* smartGroup = row ? row->macroSmartGroup() : nullptr)
        {
            std::unique_ptr<MMacroSmartGroup> copy = smartGroup->Clone(CloneFor::kInsertion);
            copy->SetName(smartGroup->GetName() + QStringLiteral(" copy"));
            copies.insert(copy.get());
            domain.InsertMacroSmartGroup(std::move(copy));
        }
        else
            QVAssertFailed("false");
    }
    MMacroInsertion::Finish(copies);
    MacrosWindowInterface::NoteChange(
        qvr::stringWithNumber(int32_t(copies.size()), QStringLiteral("qvDuplicate1MacroGroup"),
                              QStringLiteral("qvDuplicateNMacroGroups")),
        MacrosWindowChange(kMacrosWindowChangeGroupsAdded, selection.source, kMacrosWindowChangeSelectAndEdit,
                           MacrosWindowChange::ObjectSet(copies.begin(), copies.end())));
}

void MacrosWindowCommands::DuplicateSelection(const Selection& selection, PasteList list)
{
    if (list == PasteList::kGroups)
    {
        if (!selection.groups.empty())
            DuplicateMacroGroups(selection, selection.groups);
        return;
    }
    std::vector<MMacro*> macros;
    for (const auto& row : selection.macrosIncludingFiltered)
        if (MMacro* macro = row ? row->macro() : nullptr)
            if (std::find(macros.begin(), macros.end(), macro) == macros.end())
                macros.push_back(macro);
    if (!macros.empty())
        DuplicateMacros(selection, macros);
}

// The pasteboard item of macros and groups that copy, cut and drags out of the Macros window's
// two lists write. Only our property-list writer makes its values.
#include <QVariantList>

#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/MacroViewListItemController.h"
#include "MacrosWindow/MacrosWindowCommands.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{
void AppendPlist(Platform::PasteboardContents& item, const QString& type, const QVariantList& array)
{
    QVResult<QByteArray> data = PlistToData(array);
    if (!data)
    {
        QVLog("always", "The %@ of the copied rows could not be written: %@", type, data.error());
        return;
    }
    item.push_back({type, std::move(data.value())});
}

void WriteClipboard(const std::optional<Platform::PasteboardContents>& item)
{
    if (!item)
        return;
    if (const QVResult<void> written = Platform::XPasteboard::Current().Write(*item); !written)
        QVLog("always", "Copying macros failed: %@", written.error());
}
} // namespace

std::optional<Platform::PasteboardContents>
MacrosWindowCommands::MacrosPasteboardItem(const MacroListController::MacroControllers& rows)
{
    if (rows.empty())
        return std::nullopt;
    QString text;
    QVariantList uids;
    QVariantList macros;
    for (const auto& row : rows)
    {
        const MMacro* macro = row ? row->macro() : nullptr;
        if (!macro)
            continue;
        text += macro->GetName() + QLatin1Char('\n');
        uids.append(macro->GetUID());
        macros.append(macro->CopyToPropertyList());
    }
    Platform::PasteboardContents item;
    item.push_back({Platform::Utf8TextMimeType(), text.toUtf8()});
    AppendPlist(item, MacrosPasteboard::kMacroUIDsType, uids);
    AppendPlist(item, MacrosPasteboard::kMacrosType, macros);
    return item;
}

std::optional<Platform::PasteboardContents>
MacrosWindowCommands::GroupsPasteboardItem(const MacroGroupListController::GroupControllers& rows)
{
    if (rows.empty())
        return std::nullopt;
    QString text;
    QVariantList uids;
    QVariantList entries;
    for (const auto& row : rows)
    {
        if (!row)
            continue;
        text += row->name().value_or(QString()) + QLatin1Char('\n');
        if (const MMacroSerializedObject* entry = row->macroGroupEntry())
        {
            uids.append(entry->GetUID());
            entries.append(entry->CopyToPropertyList());
        }
    }
    Platform::PasteboardContents item;
    item.push_back({Platform::Utf8TextMimeType(), text.toUtf8()});
    if (!uids.isEmpty())
    {
        AppendPlist(item, MacrosPasteboard::kMacroGroupUIDsType, uids);
        AppendPlist(item, MacrosPasteboard::kMacroGroupsType, entries);
    }
    return item;
}

void MacrosWindowCommands::CopyMacroGroups(const MacroGroupListController::GroupControllers& rows)
{
    WriteClipboard(GroupsPasteboardItem(rows));
}

void MacrosWindowCommands::CutMacroGroups(const MacrosCommandSelection& selection,
                                          const MacroGroupListController::GroupControllers& rows)
{
    CopyMacroGroups(rows);
    DeleteGroupRows(selection, rows, true);
}

void MacrosWindowCommands::CopyMacros(const MacroListController::MacroControllers& rows)
{
    WriteClipboard(MacrosPasteboardItem(rows));
}

void MacrosWindowCommands::CutMacros(const MacrosCommandSelection& selection,
                                     const MacroListController::MacroControllers& rows)
{
    CopyMacros(selection.expandMacros ? selection.expandMacros(rows) : rows);
    DeleteMacroRows(selection, rows, true);
}

#include "StatusItem/StatusMenuSections.h"

#include <algorithm>
#include <set>

#include "HIFramework/QVMenuItem.h"
#include "Macros/MMacroText.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Text/QVStringExtension.h"

namespace StatusMenuSections
{

namespace
{
const char* const kDisplayTypeNames[] = {"Alphabetical", "ByGroup", "Hierarchical"};

int CompareNames(const Macro& a, const Macro& b)
{
    if (const int byName = QVLocalizedStandardCompare(a.name, b.name))
        return byName;
    return a.serialNumber < b.serialNumber ? -1 : (a.serialNumber > b.serialNumber ? 1 : 0);
}

struct PasteRowFormat
{
    const char* format;
    int32_t tag;
};
// The first is the clipboard's own row; the others become its children.
const PasteRowFormat kPasteRows[] = {
    {"%1", kPasteTagPaste},
    {"Paste Plain “%1”", kPasteTagPaste | kPasteTagPlain},
    {"Set Clipboard to “%1”", 0},
    {"Set Clipboard to Plain “%1”", kPasteTagPlain},
};
} // namespace

int32_t DisplayTypeFromName(const std::optional<QString>& name)
{
    if (name)
        for (int32_t i = 0; i < kDisplayTypeCount; ++i)
            if (*name == QLatin1String(kDisplayTypeNames[i]))
                return i;
    return kByGroup;
}

QString DisplayTypeName(int32_t type)
{
    return type >= 0 && type < kDisplayTypeCount ? QString::fromLatin1(kDisplayTypeNames[type]) : QString();
}

void Sort(std::vector<Macro>& macros, int32_t displayType)
{
    std::stable_sort(macros.begin(), macros.end(), [displayType](const Macro& a, const Macro& b) {
        if (displayType != kAlphabetical)
            if (const int byGroup = QVLocalizedStandardCompare(a.groupName, b.groupName))
                return byGroup < 0;
        return CompareNames(a, b) < 0;
    });
}

QString LiteralTitle(const QString& text)
{
    return QVMenuItem::LiteralTitle(text);
}

std::vector<Row> MacroRows(const std::vector<Macro>& sorted, int32_t displayType, bool editMode,
                           const QString& emptyTitle)
{
    std::vector<Row> rows;
    if (sorted.empty())
    {
        Row empty;
        empty.title = emptyTitle;
        empty.enabled = false;
        rows.push_back(empty);
        return rows;
    }
    // Not a name a group can have, so the first macro always starts a group.
    std::optional<QString> previousGroup;
    for (size_t index = 0; index < sorted.size(); ++index)
    {
        const Macro& macro = sorted[index];
        if (displayType != kAlphabetical && (!previousGroup || *previousGroup != macro.groupName))
        {
            previousGroup = macro.groupName;
            Row group;
            group.kind = displayType == kHierarchical ? Row::kGroupSubmenu : Row::kGroupHeader;
            group.title = MMacroText::WithoutSortingCharacters(macro.groupName);
            group.enabled = displayType == kHierarchical;
            group.tag = int32_t(index);
            rows.push_back(group);
        }
        Row row;
        const QString shown = MMacroText::WithoutSortingCharacters(macro.name);
        if (shown == QLatin1String("-") && macro.name != QLatin1String("-"))
            row.kind = Row::kSeparator;
        else
        {
            row.tag = int32_t(index);
            row.indent = displayType == kByGroup ? 1 : 0;
            row.edit = editMode;
            if (editMode)
                row.title = QStringLiteral("Edit: %1").arg(macro.name);
            else
            {
                row.title = shown;
                row.keyEquivalent = macro.keyEquivalent;
                row.checked = macro.marked;
            }
        }
        if (displayType == kHierarchical)
            rows.back().children.push_back(row);
        else
            rows.push_back(row);
    }
    return rows;
}

QString SecureInputTitle(const QString& format, const std::optional<QString>& who)
{
    if (who && !who->isEmpty())
        return QVFormat(format, *who);
    const qsizetype open = format.indexOf(QLatin1String(" ("));
    return open < 0 ? format : format.left(open) + QStringLiteral("…");
}

QString PasteTitle(const Clipboard& clipboard)
{
    if (!clipboard.plainText)
        return QString();
    const QString& text = *clipboard.plainText;
    qsizetype blank = 0;
    while (blank < text.size() && text.at(blank).isSpace())
        ++blank;
    QString title =
        qvr::qvr_summaryText(blank ? QStringLiteral("…") + text.mid(blank) : text, kPasteSummaryCharacters);
    if (clipboard.concealed)
        qvr::concealPassword(title);
    return title;
}

std::vector<Row> PasteRows(const std::vector<Clipboard>& history, int historyLimit, int64_t pasteCount,
                           const QString& switcherTitle)
{
    std::vector<Row> rows;
    if (historyLimit <= 0)
    {
        Row disabled;
        disabled.title = QStringLiteral("Clipboard History Disabled");
        disabled.enabled = false;
        rows.push_back(disabled);
        return rows;
    }
    const size_t most = size_t(std::clamp<int64_t>(pasteCount, 0, kMostPasteCount));
    std::set<QString> seen;
    size_t added = 0;
    for (size_t index = 0; index < history.size() && added < most; ++index)
    {
        const Clipboard& clipboard = history[index];
        if (clipboard.transient)
            continue;
        const QString title = PasteTitle(clipboard);
        if (title.isEmpty() || !seen.insert(title).second)
            continue;
        Row primary;
        for (const PasteRowFormat& format : kPasteRows)
        {
            Row row;
            row.title = QString::fromUtf8(format.format).arg(title);
            row.tag = format.tag;
            row.represented = clipboard.md5;
            if (&format == &kPasteRows[0])
                primary = row;
            else
                primary.children.push_back(row);
        }
        rows.push_back(primary);
        ++added;
    }
    if (added)
    {
        Row separator;
        separator.kind = Row::kSeparator;
        rows.push_back(separator);
    }
    Row switcher;
    switcher.title = switcherTitle;
    rows.push_back(switcher);
    return rows;
}

} // namespace StatusMenuSections

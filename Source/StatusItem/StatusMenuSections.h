// The sections of the status menu as rows, built from the engine's state without a menu: the
// macros, the past clipboards to paste and the running macros to cancel. The menu on the bus is
// made from these rows, so what a panel shows is what these functions decide.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

namespace StatusMenuSections
{

enum DisplayType : int32_t
{
    kAlphabetical = 0,
    kByGroup = 1,
    kHierarchical = 2,
};

// "Alphabetical", "ByGroup" or "Hierarchical"; anything else means by group.
int32_t DisplayTypeFromName(const std::optional<QString>& name);
// The stored name of a display type; empty for any other number.
QString DisplayTypeName(int32_t type);
inline constexpr int32_t kDisplayTypeCount = 3;

// One macro with a status-menu trigger, as the menu lists it.
struct Macro
{
    QString name;
    QString groupName;
    uint32_t serialNumber = 0;
    QString keyEquivalent;
    bool marked = false;
    // Where the macro came from (its entry in the caller's own list), for its pictures.
    int32_t source = -1;
};

// Alphabetical: by name; otherwise by group name, then name. Equal names by serial number.
void Sort(std::vector<Macro>& macros, int32_t displayType);

// Titles are shown as they are: whoever makes menu items of them passes them through
// LiteralTitle.
struct Row
{
    enum Kind
    {
        kItem,
        kSeparator,
        kGroupHeader,  // disabled title of a group (by group)
        kGroupSubmenu, // a group's submenu (hierarchical), its macros in `children`
    };
    Kind kind = kItem;
    QString title;
    // The macro's index in the sorted list (for a group's row: of the group's first macro), or
    // the paste row's tag; -1 for none.
    int32_t tag = -1;
    bool enabled = true;
    int indent = 0;
    bool edit = false;
    bool checked = false;
    QString keyEquivalent;
    // For paste rows: the clipboard's digest.
    QString represented;
    std::vector<Row> children;
};

// A menu title that shows `text` literally: "&" would otherwise mark a mnemonic.
QString LiteralTitle(const QString& text);

// The macro section from the sorted macros; `emptyTitle` stands alone when there are none.
std::vector<Row> MacroRows(const std::vector<Macro>& sorted, int32_t displayType, bool editMode,
                           const QString& emptyTitle);

// The secure-input item's title: `format`'s "%@" filled with the holder's name; with no name
// known, everything from the format's first " (" gives way to "…".
QString SecureInputTitle(const QString& format, const std::optional<QString>& who);

// One clipboard of the history as the paste submenu sees it.
struct Clipboard
{
    std::optional<QString> plainText;
    bool transient = false;
    bool concealed = false;
    QString md5;
};

// Tag bit 0: paste after placing; bit 1: plain text only.
inline constexpr int32_t kPasteTagPaste = 1;
inline constexpr int32_t kPasteTagPlain = 2;
inline constexpr int kPasteSummaryCharacters = 50;
inline constexpr int kMostPasteCount = 999;

// The title a clipboard is listed by (empty: not listed).
QString PasteTitle(const Clipboard& clipboard);

// The paste submenu. `historyLimit` 0 means the history is disabled. Each clipboard is a row of
// its own (place and paste) whose children are the three other ways to place it, since the bus
// menu has no alternate items. The switcher row closes the menu.
std::vector<Row> PasteRows(const std::vector<Clipboard>& history, int historyLimit, int64_t pasteCount,
                           const QString& switcherTitle);

// Keeps `current` (sorted by `compare`, negative/0/positive) in step with `wanted` (sorted the
// same way), so that rows of entries in both stay in place: `remove(index)` and
// `insert(index, wantedIndex)` are called in order, indices into `current` as it changes.
template <typename Key, typename Compare>
void MergeSorted(std::vector<Key>& current, const std::vector<Key>& wanted, Compare compare,
                 const std::function<void(size_t)>& remove, const std::function<void(size_t, size_t)>& insert)
{
    size_t item = 0;
    size_t next = 0;
    while (item < current.size() && next < wanted.size())
    {
        const int order = compare(wanted[next], current[item]);
        if (order < 0)
        {
            current.insert(current.begin() + ptrdiff_t(item), wanted[next]);
            insert(item, next);
            ++item;
            ++next;
        }
        else if (order == 0)
        {
            ++item;
            ++next;
        }
        else
        {
            current.erase(current.begin() + ptrdiff_t(item));
            remove(item);
        }
    }
    while (item < current.size())
    {
        current.erase(current.begin() + ptrdiff_t(item));
        remove(item);
    }
    for (; next < wanted.size(); ++next)
    {
        current.push_back(wanted[next]);
        insert(current.size() - 1, next);
    }
}

} // namespace StatusMenuSections

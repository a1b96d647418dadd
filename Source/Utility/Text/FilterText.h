// The named text filters: case, line endings and wrapping, quotes, entities and encodings,
// quoting for other languages, path and URL parts, line order, counts, and the filters that
// replace a text by the value it names. Every filter works in place on styled text and keeps
// the styles of the characters that survive it; none keeps state between calls or fails (bad
// input gives an empty or unchanged text). Main thread: some filters read variables, named
// clipboards and tokens.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <QUrl>

#include "Utility/Text/QVStyledText.h"
#include "XCAF/XPlistFields.h"

class FilterText
{
public:
    // The value is the index in kAFilterTextNames.
    enum class Action : int32_t
    {
#define QV_FILTER(Name, Seconds) Name,
#include "Utility/Text/FilterTextNames.def"
#undef QV_FILTER
    };

    static constexpr int32_t kCount = 0
#define QV_FILTER(Name, Seconds) +1
#include "Utility/Text/FilterTextNames.def"
#undef QV_FILTER
        ;

    // Applies the filter in place and returns the seconds it saves a person. A null text is an
    // assertion; an action outside the table does nothing and returns 0.
    static float Process(Action action, QVStyledText* text);
    // The plain-text entry: the characters of the filtered text. `seconds` may be null.
    static QString GetResult(Action action, const QString& text, float* seconds);
    // The localized display name.
    static QString GetDescription(Action action);
    // The filter menu in its order: "Name:title" per filter, "" for each separator.
    static QStringList GetMenu();
    // The stored name; "" outside the table.
    static QString Name(Action action);

    // UTF-16 code units.
    static int64_t CharacterCount(const QString& text);
    // Runs of word characters, periods and straight or curly apostrophes.
    static int64_t WordCount(const QString& text);
    // Line breaks (CR LF, LF or CR each count once), plus one unless the text ends with one.
    static int64_t LineCount(const QString& text);

    // How ValueOfNamedClipboard reads the named clipboards, which live in a higher layer: the
    // styled text of the clipboard whose UID, else display name, is `uidOrName` (a plain text
    // carries the plain-text mark), or nullopt when there is none or it holds no text. Unbound,
    // no named clipboard is ever found.
    using NamedClipboardHook = std::function<std::optional<QVStyledText>(const QString& uidOrName)>;
    static void SetNamedClipboardHook(NamedClipboardHook hook);

    // Tests compare the shortcuts of TitleCase and Unwrap with the patterns they stand for.
    static void SetPatternsOnlyForTesting(bool patternOnly);
};

// The stored names in value order.
extern const char* const kAFilterTextNames[FilterText::kCount];
inline constexpr PlistEnum<FilterText::Action> kFilterTextActions{kAFilterTextNames,
                                                                  FilterText::Action::RemoveStyles};

// The order in which menus offer the filters: fifteen groups, nullopt between two groups.
extern const std::array<std::optional<FilterText::Action>, 82> kPrivateFilterTextNamesMenu;

namespace qvr
{
// The port as decimal text, or "" when the URL has none.
QString qvr_filterTextPort(const QUrl& url);
} // namespace qvr

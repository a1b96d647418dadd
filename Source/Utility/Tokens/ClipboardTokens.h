// The clipboard tokens: %SystemClipboard%, %PastClipboard%n%, %TriggerClipboard%,
// %NamedClipboard%name% and their …Flavors forms. The clipboards themselves live in a higher
// layer (the clipboard history, the trigger clipboard, named clipboards), so the program
// installs the three fetches; until it does every fetch finds nothing and the tokens stay as
// typed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QStringList>

#include "Utility/Text/QVRange.h"
#include "Utility/Text/QVStyledText.h"

// A clipboard as the tokens read it.
class ClipboardTokenSource
{
public:
    virtual ~ClipboardTokenSource() = default;
    // The type name of every flavour the clipboard holds.
    virtual QStringList FlavourTypes() const = 0;
    // The styled text (marked as having been plain for plain clipboards), or none without text.
    virtual std::optional<QVStyledText> AttributedString() const = 0;
    // The plain text, or the localised "NoClipboardText".
    virtual QString RequireGetText() const = 0;
};

// What a fetch found: a clipboard, or a message to insert instead. Both empty: no result.
struct ClipboardReturn
{
    std::shared_ptr<const ClipboardTokenSource> dataSet;
    QString message;
};

namespace ClipboardTokens {

struct FetchHooks
{
    // Entry n of the clipboard history (0 the current clipboard).
    std::function<ClipboardReturn(int64_t n)> past;
    // The clipboard that triggered the executing macro.
    std::function<ClipboardReturn()> trigger;
    // The named clipboard with this UID, else this display name.
    std::function<ClipboardReturn(const QString& name)> named;
};
void SetFetchHooks(FetchHooks hooks);

ClipboardReturn GetPastClipboard(int64_t n);
ClipboardReturn GetTriggerClipboard();
// Reads the name after the token (up to the next "%" on its line) and extends `range` over it
// and its "%". Without a name, nothing is found and the range is unchanged.
ClipboardReturn GetNamedClipboard(const QString& text, QVRange& range);

// The token's value: the message, the sorted flavour list, or the contents, styled unless
// `plainOnly`. An index and a separator select a piece; styled pieces keep their styles. A
// clipboard's contents add 4 seconds to `timeSaved`.
std::optional<QVStyledText> ResultForTokenWithClipboard(const ClipboardReturn& fetched, bool flavours,
                                                        bool plainOnly, int64_t index,
                                                        const QString& separator, float& timeSaved);

} // namespace ClipboardTokens

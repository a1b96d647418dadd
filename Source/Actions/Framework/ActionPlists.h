// Reading actions given as property-list text (the engine's entry points run actions given
// as XML).
#pragma once

#include <QString>

#include "Platform/QVResult.h"

class HActionList;

class ActionPlists
{
public:
    // Parses a property-list text holding one action dictionary or an array of them and appends
    // the actions to `actions` (an empty array appends nothing and succeeds). On failure
    // `actions` is left as it was and the message is "a script must be specified" (no text, or
    // no property list), "invalid action XML" (a dictionary that makes no action), "incorrect
    // action XML" (one that fails to load), "incorrect action array XML" or "unknown action XML".
    static QVResult<void> GetStringActionPlist(const QString& text, HActionList& actions);
    // Whether a text that names what to run is action XML rather than a macro's name or UID:
    // it begins with "<dict>", "<array>", "<plist" or "<?xml".
    static bool StartsWithActionXML(const QString& text);

    // ---- The editor's half: actions offered on the clipboard

    // The clipboard type of copied actions (a property-list array of action dictionaries).
    static const QString& ActionArrayType();
    // Whether a text is an action property list: it begins with "<?xml", "<!DOCTYPE", "<plist",
    // "<array" or "<dict" and parses to a dictionary with "MacroActionType", or a non-empty array
    // whose first element is one.
    static bool StringIsActionPlist(const QString& text);
    // The clipboard offers copied actions, or plain text that is an action property list. This
    // and the next are defined with the clipboard actions (Actions/Clipboard).
    static bool PasteboardHasActions();
    // Empties `actions`, then appends the clipboard's actions, each with an action UID of its own;
    // true when it holds at least one.
    static bool GetPasteboardActions(HActionList& actions);
    // What is read from the clipboard or a drag at most, by the editor's every reader.
    static constexpr qint64 kMaximumPasteboardBytes = 16 * 1024 * 1024;
};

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
};

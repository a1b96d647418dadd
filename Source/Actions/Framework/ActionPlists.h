// Stand-in: the action-XML helpers of the file, script and web actions; only reading actions
// from an XML property-list text is here so far.
#pragma once

#include <QString>

#include "Platform/QVResult.h"

class HActionList;

class ActionPlists
{
public:
    // Parses an XML property-list text holding one action dictionary or an array of them and
    // appends the actions to `actions`. On failure `actions` is left as it was and the message
    // is "a script must be specified", "invalid action XML", "unknown action XML",
    // "incorrect action array XML" or "incorrect action XML".
    static QVResult<void> GetStringActionPlist(const QString& text, HActionList& actions);
    // Whether a text that names what to run is action XML rather than a macro's name or UID:
    // it begins with "<dict>", "<array>", "<plist" or "<?xml".
    static bool StartsWithActionXML(const QString& text);
};

// Stand-in: the action-XML helpers of the file, script and web actions; only reading actions
// from an XML property-list text is here so far.
#pragma once

#include <QString>

class HActionList;

class ActionPlists
{
public:
    // Parses an XML property-list text holding one action dictionary or an array of them and
    // appends the actions to `actions`. On failure `actions` is left as it was and `error`
    // receives "a script must be specified", "invalid action XML", "unknown action XML",
    // "incorrect action array XML" or "incorrect action XML".
    static bool GetStringActionPlist(const QString& text, HActionList& actions, QString& error);
};

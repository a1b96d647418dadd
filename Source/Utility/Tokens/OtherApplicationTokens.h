// The tokens whose values other programs hold: the user's contact card (%AddressBook%Field%),
// the file manager's selection and insertion location, the front window's document, the music
// player's state and current track, the selected mail message, browser pages and fields, and
// the machine's IPv4 addresses.
//
// Music is read from any MPRIS player on the session bus and the addresses from the network
// interfaces. Contacts, the file manager, front documents, mail and browsers have no provider
// on this system: their tokens give the empty or failed value their family gives when the other
// program does not answer, and say so once in the log.
#pragma once

#include <optional>

#include <QString>

#include "Utility/Text/QVRange.h"

namespace OtherApplicationTokens
{

// The value of token `name` found at `range` in `text` (extended over an argument it reads);
// nullopt when the token has no value and stays as typed. Adds the family's amount to
// `timeSaved`.
std::optional<QString> Value(const QString& name, const QString& text, QVRange& range, float& timeSaved);

// `text` as a JavaScript string literal in double quotes: quotes, backslashes, line ends, the
// separators U+2028 and U+2029, control characters and "</" escaped, so that no text can end
// the literal or the script element around it.
QString JavaScriptStringLiteral(const QString& text);
// The script that reads the value of the form field named `field` in a browser's front
// document; the name only ever appears as a string literal.
QString FieldValueScript(const QString& field);

} // namespace OtherApplicationTokens

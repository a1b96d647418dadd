// The HTML pieces of the value types many actions share (a possibly styled text, a selection of
// macros, where a result goes), which the actions' summaries embed.
#pragma once

#include <QString>

#include "Actions/Executor/DisplayResults.h"
#include "Macros/MacrosAllowed.h"
#include "Utility/Text/StyledTextSource.h"

namespace SharedFieldDescriptions
{
// The text as a user text block, styled when the text is; never shown as disabled.
QString GetDisplayHTMLContent(const StyledTextSource& text);

// What an empty selection means to the action: 0 no macro, 1 every macro, other values some.
QString GetActionExtraHTML(const MacrosAllowed& macros, int whenEmpty);

// Where a result goes, as one line of text (not HTML); `showDetails` adds the trim and
// standard-error choices.
QString GetActionExtraResults(const DisplayResults::Data& data);
QString GetActionExtraResults(const DisplayResults::Data& data, bool trim, bool standardError);
QString GetActionExtraResults(const DisplayResults::Data& data, bool showDetails, bool trim, bool standardError);
} // namespace SharedFieldDescriptions

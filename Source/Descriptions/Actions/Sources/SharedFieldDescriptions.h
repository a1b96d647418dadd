// The HTML pieces of the value types many actions share (a possibly styled text, a selection of
// macros, where a result goes), which the actions' summaries embed.
#pragma once

#include <optional>

#include <QColor>
#include <QString>
#include <QVariantMap>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Sources/ActionImageSource.h"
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

// The image source's summary: the image it holds at its own size (at most 512 points a side),
// or where the image comes from; white space around it removed.
QString GetActionExtraHTML(const ActionImageSource& source);
// The localized name of a find-image selection ("FindImageSelection" and its name).
QString FindImageSelectionText(int selection);

// A body template rendered with the shared detail-view engine.
QString Render(const QString& text, const QVariantMap& values);
// The swatch of a colour as a template value; the null value (which draws nothing) for no
// colour or one that is not valid.
QVariant SwatchValue(const std::optional<QColor>& colour);
} // namespace SharedFieldDescriptions

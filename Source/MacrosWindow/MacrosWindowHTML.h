// Stand-in: of the detail area's pages only the page around a fragment and the two fixed
// fragments; the disabled-groups page is not made yet.
#pragma once

#include <QString>

namespace MacrosWindowHTML
{
// The whole page showing `content`: the template "DetailDisplayView" with the extra style of
// the preferences and the current appearance's class on the body.
QString DisplayContentForDetail(const QString& content);
QString NoSelection();
QString MultipleSelections();
} // namespace MacrosWindowHTML

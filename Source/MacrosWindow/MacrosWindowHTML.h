// The pages of the Macros window's detail area that no editor shows: the page around a fragment,
// the two fixed messages, the disabled-groups page, and the script that switches a shown page
// between light and dark.
#pragma once

#include <QString>

namespace MacrosWindowHTML
{
// The whole page showing `content`: the template "DetailDisplayView" with the extra style of
// the preferences and the current appearance's class on the body.
QString DisplayContentForDetail(const QString& content);
QString NoSelection();
QString MultipleSelections();
// The page fragment of the disabled-groups row: its title and every disabled group by name.
QString DisplayContentForDisabledGroupHolder();
// One statement giving the page's body the current appearance's class.
QString JavaScriptToSetAppearance();
} // namespace MacrosWindowHTML

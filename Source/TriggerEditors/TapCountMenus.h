// The pop-ups of how a key must be tapped: items tagged 100 + n (n taps) and 200 + n (exactly n
// taps), copied from the three-tap items 103 and 203 of the pane's layout. Main thread only.
#pragma once

class QVMenu;
class QVPopUpButton;

namespace TapCountMenus
{
// Adds the items for 4 up to the most taps the editor shows, once.
void setupTappedMenu(QVMenu* menu);
// Selects the item of `tapCount` taps (exactly that many with `only`), adding it when the menu
// has none.
void selectTappedPopUpButton(QVPopUpButton* popUp, bool only, int tapCount);
} // namespace TapCountMenus

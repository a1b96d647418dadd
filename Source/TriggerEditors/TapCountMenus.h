// The pop-ups of how a key must be tapped: items tagged 100 + n (n taps) and 200 + n (exactly n
// taps), copied from the three-tap items 103 and 203 of the pane's layout. Main thread only.
#pragma once

class QVMenu;
class QVPopUpButton;

namespace TapCountMenus
{
// The most taps a tag can carry: 100 + n and 200 + n stay apart only below a hundred, so a
// larger count from a file shows, and is written back on the next edit, as this many.
inline constexpr int kMostTapsInATag = 99;

// Adds the items for 4 up to the most taps the editor shows, once.
void setupTappedMenu(QVMenu* menu);
// Selects the item of `tapCount` taps (exactly that many with `only`; at most kMostTapsInATag),
// adding it when the menu has none.
void selectTappedPopUpButton(QVPopUpButton* popUp, bool only, int tapCount);
} // namespace TapCountMenus

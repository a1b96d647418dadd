// The Macros window's Tab order, in the order a reader reads the window: the toolbar left to
// right, the group list, the macro list under its column headers, the detail area, the buttons
// of the bottom bar. The detail area changes with the selection (trigger rows come and go), so
// the order is taken afresh at each Tab rather than kept up to date.
// Main thread only.
#pragma once

#include <vector>

class QVWindow;
class QWidget;

namespace MacrosWindowKeyViewLoop
{
// Gives `window` (a Macros window built from its layout) its Tab order.
void Install(QVWindow* window);
// The order: the focusable views of the window's regions, each region top down and left to
// right.
std::vector<QWidget*> Order(const QWidget* window);
} // namespace MacrosWindowKeyViewLoop

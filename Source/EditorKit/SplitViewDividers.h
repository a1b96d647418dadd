// The dividers the editor's split views draw between their columns. Main thread only.
#pragma once

class QPainter;
class QWidget;

namespace qvr
{
// The dividers of a split view: a rectangle one point wide in `editorBoxFrame` immediately left
// of each subview after the first, as tall as that subview.
void qvr_drawDividers(QWidget* splitView, QPainter& painter);
} // namespace qvr

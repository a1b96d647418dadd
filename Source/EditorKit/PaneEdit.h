// The one path by which a control's change reaches a pane's copy of its model object, shared by
// the trigger and condition panes: an edit that arrives while the pane's view is hidden, has a
// hidden ancestor or is out of its window is dropped (controls being filled, collapsed or taken
// down never write); a pane without its object reports it and writes nothing; otherwise the
// write runs and the pane hands itself to its row. Main thread only.
#pragma once

#include <functional>

class QWidget;

namespace PaneEdit
{
// Whether an edit runs while the pane's view is hidden or out of its window (the few handlers
// that must write then say so).
enum class WhenHidden
{
    Ignore,
    Write,
};

struct Steps
{
    // After the visibility check and before the object is looked at.
    std::function<void()> willEdit;
    // Whether the pane holds its object; without it `missing` is reported.
    std::function<bool()> hasObject;
    const char* missing = "";
    std::function<void()> write;
    std::function<void()> save;
};

// True when the edit was written and saved.
bool Run(const QWidget* view, WhenHidden whenHidden, const Steps& steps);
} // namespace PaneEdit

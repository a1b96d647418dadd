// The layout conventions every editor pane follows, checked on a built pane: a flipped view laid
// out 600 points wide, a first line of controls at fixed distances from the top, a left margin
// per kind of control, fixed heights for one-line controls, the controls of one line on one text
// line, a fixed margin below the lowest control, and at most one result field at the bottom.
// Each control is measured by its kind, decided from its class and settings. The check reports
// departures and changes nothing; action panes and trigger panes share it. Main thread only.
#pragma once

#include <functional>

#include <QRectF>
#include <QString>

class QVView;

namespace PaneLayoutCheck
{
// One departure: the view (the detail view itself for a pane-wide rule), the message and the
// view's frame in the detail view, y downwards.
struct Departure
{
    const QVView* view;
    QString message;
    QRectF frame;
};

// Every departure of `detailView`, in rule order.
void Check(QVView* detailView, const std::function<void(const Departure&)>& report);

// The view's description for a log line: its title, " - " and its class name (the class name
// alone without a title), then the suffix of its kind.
QString Describe(const QVView* view);
// A frame as "{{x, y}, {w, h}}".
QString FrameText(const QRectF& frame);
} // namespace PaneLayoutCheck

#include "EditorKit/SplitViewDividers.h"

#include <utility>

#include <QColor>
#include <QPainter>
#include <QWidget>

#include "Utility/Colors/NamedColors.h"

namespace qvr
{
void qvr_drawDividers(QWidget* splitView, QPainter& painter)
{
    const QColor colour = NamedColors::editorBoxFrame().Resolve();
    const QObjectList& children = splitView->children();
    bool first = true;
    for (QObject* child : children)
    {
        QWidget* subview = qobject_cast<QWidget*>(child);
        if (!subview || subview->isWindow())
            continue;
        if (!std::exchange(first, false))
        {
            const QRect frame = subview->geometry();
            painter.fillRect(QRect(frame.x() - 1, frame.y(), 1, frame.height()), colour);
        }
    }
}
} // namespace qvr

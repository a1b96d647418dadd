// The checkboxes of a small editor widget: every button among its view's subviews, aimed at the
// widget, and the list kept weakly (the host's layout owns the views).
#pragma once

#include <QList>
#include <QPointer>

#include "HIFramework/QVButton.h"
#include "HIFramework/QVView.h"

namespace WidgetButtons
{
inline QList<QVButton*> Collect(QVView* view, QObject* target, const char* action)
{
    QList<QVButton*> buttons;
    if (view)
        for (QVView* subview : view->subviews())
            if (auto* button = qobject_cast<QVButton*>(subview))
            {
                button->setTarget(target);
                button->setAction(action);
                buttons.append(button);
            }
    return buttons;
}

inline QList<QVButton*> Strong(const QList<QPointer<QVButton>>& buttons)
{
    QList<QVButton*> result;
    for (const QPointer<QVButton>& button : buttons)
        result.append(button.data());
    return result;
}

inline QList<QPointer<QVButton>> Weak(const QList<QVButton*>& buttons)
{
    QList<QPointer<QVButton>> result;
    for (QVButton* button : buttons)
        result.append(button);
    return result;
}
} // namespace WidgetButtons

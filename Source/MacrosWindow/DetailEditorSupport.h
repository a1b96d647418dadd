// What the Macros window's group and smart group editors do alike: their view installed as the
// detail scroll view's document, and the start of name editing.
#pragma once

#include <QLineEdit>

#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"

namespace DetailEditorSupport
{
// At the origin, as wide as the scroll view's current document, its own height.
inline void InstallAsDocument(QVScrollView* container, QVView* view)
{
    const QVView* document = container->documentView();
    const double width = document ? document->frame().width() : container->frame().width();
    view->setFrame(QRectF(0, 0, width, view->frame().height()));
    container->setDocumentView(view);
}

// The whole name selected in its field, which takes the focus, and the editor scrolled to its top.
inline void EditName(QVTextField* name, QVView* view)
{
    if (!name)
        return;
    if (QVWindow* window = name->qvWindow())
        window->makeFirstResponder(name);
    if (QLineEdit* edit = name->lineEdit())
        edit->selectAll();
    if (view)
        qvr::qvr_scrollToTop(view);
}
} // namespace DetailEditorSupport

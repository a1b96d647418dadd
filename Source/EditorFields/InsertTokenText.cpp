#include "EditorFields/InsertTokenText.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVViewExtensions.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowController.h"

namespace
{
// The change-reporting field or view that is `responder` or holds it (the field's own editor
// is what holds the focus).
QWidget* ChangeReportingTextOf(QObject* responder)
{
    for (auto* widget = qobject_cast<QWidget*>(responder); widget; widget = widget->parentWidget())
    {
        if (qobject_cast<ActionOnChangeTextField*>(widget) || qobject_cast<ActionOnChangeTextView*>(widget))
            return widget;
        if (widget->isWindow())
            break;
    }
    return nullptr;
}

QVWindow* KeyWindow()
{
    QVApplication* application = QVApplication::shared();
    return application ? application->keyWindow() : nullptr;
}
} // namespace

namespace InsertTokenText
{

QWidget* Where()
{
    QVWindow* window = KeyWindow();
    if (!window)
        return nullptr;
    auto* delegate = dynamic_cast<InsertTokenTextWindowDelegateProtocol*>(window->windowController());
    if (!delegate)
        return nullptr;
    return ChangeReportingTextOf(delegate->insertTokenTextRealFirstResponder());
}

bool Can()
{
    return Where() != nullptr;
}

void Insert(const QString& text, bool replacing)
{
    if (QWidget* target = Where())
        qvr::insertTextFromMenu(target, text, replacing, true);
}

void Insert(const QString& text, QVRange range)
{
    QWidget* target = Where();
    if (!target)
        return;
    if (auto* field = qobject_cast<ActionOnChangeTextField*>(target))
    {
        auto* line = qobject_cast<QLineEdit*>(field->textEditor());
        if (!line)
            return;
        const int location = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        line->insert(text);
        line->setSelection(int(location + range.location), int(range.length));
        field->doTextChangedAction();
        return;
    }
    if (auto* view = qobject_cast<ActionOnChangeTextView*>(target))
    {
        QTextCursor cursor = view->textEdit()->textCursor();
        const int location = cursor.selectionStart();
        cursor.insertText(text);
        cursor.setPosition(int(location + range.location));
        cursor.setPosition(int(location + range.location + range.length), QTextCursor::KeepAnchor);
        view->textEdit()->setTextCursor(cursor);
        view->doTextChangedAction();
    }
}

void InsertReplacingIfVariable(const QString& text)
{
    QWidget* target = Where();
    bool replacing = false;
    if (auto* field = qobject_cast<ActionOnChangeTextField*>(target))
        replacing = field->completionFieldKind() == Completions::kFieldKindVariable;
    else if (auto* view = qobject_cast<ActionOnChangeTextView*>(target))
        replacing = view->completionFieldKind() == Completions::kFieldKindVariable;
    Insert(text, replacing);
}

void InsertFunction(const QString& text)
{
    const qsizetype open = text.indexOf(u'(');
    const qsizetype close = text.indexOf(u')');
    if (open >= 0 && close > open + 1)
        Insert(text, QVRange(open + 1, close - open - 1));
    else
        Insert(text, false);
}

} // namespace InsertTokenText

#include "EditorFields/MacroSelectionSearchField.h"

#include <QApplication>
#include <QKeyEvent>

#include "HIFramework/QVMenu.h"

MacroSelectionSearchField::MacroSelectionSearchField(QWidget* parent) : QLineEdit(parent)
{
    // The field is the whole search control: no clear button or search icon takes its room.
    setClearButtonEnabled(false);
    setFocusPolicy(Qt::StrongFocus);
}

void MacroSelectionSearchField::showEvent(QShowEvent* event)
{
    QLineEdit::showEvent(event);
    QWidget* current = window()->focusWidget();
    mRememberedFirstResponder = current != this ? current : nullptr;
    setFocus(Qt::PopupFocusReason);
}

void MacroSelectionSearchField::giveUpFirstResponder()
{
    if (mRememberedFirstResponder)
        mRememberedFirstResponder->setFocus(Qt::OtherFocusReason);
    else
        window()->setFocus(Qt::OtherFocusReason);
}

void MacroSelectionSearchField::PassModifiersToMenu(QKeyEvent* event)
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* menu = qobject_cast<QVMenu*>(up))
        {
            menu->ModifiersChanged(*event);
            return;
        }
}

void MacroSelectionSearchField::keyPressEvent(QKeyEvent* event)
{
    PassModifiersToMenu(event);
    if ((event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) && mArrowHandler &&
        mArrowHandler(event->key() == Qt::Key_Up))
    {
        event->accept();
        return;
    }
    // Return and Escape belong to the menu: it chooses or closes.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
    {
        event->ignore();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void MacroSelectionSearchField::keyReleaseEvent(QKeyEvent* event)
{
    PassModifiersToMenu(event);
    QLineEdit::keyReleaseEvent(event);
}

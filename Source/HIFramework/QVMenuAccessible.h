// What a screen reader is handed of a QVMenu: a pop-up menu whose children are the items it
// holds, less those a search left out (they stay in the menu hidden), each a menu item or a
// separator of our own that reads and acts as Qt's do. Installed once, with the first menu.
#pragma once

class QAccessibleInterface;
class QAction;
class QWidget;

namespace QVMenuAccessibility
{
// Makes QVMenus (and menus of their subclasses) answer screen readers as above. Main thread.
void Install();
// The interface of `action` as an item of `owner` (a menu or a menu bar): the one the action
// has already, else a new one of ours, registered.
QAccessibleInterface* ItemInterface(QWidget* owner, QAction* action);
} // namespace QVMenuAccessibility

// What an icon array asks the window that owns it: the items to show with their marks, the
// selection it moves, and what a click, a long press or a drop on an item does. Main thread
// only.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QUrl>

class IconArrayController
{
public:
    virtual ~IconArrayController() = default;

    // The array's name for assistive technologies.
    virtual QString windowTitleForAccessibility() const { return QString(); }
    virtual int Count() = 0;
    virtual int selectionIndex() = 0;
    // The owner redraws what it needs to.
    virtual void setSelectionIndex(int index) = 0;
    virtual QString nameAtIndex(int index) = 0;
    virtual QImage iconAtIndex(int index) = 0;
    // Drawn dimmed (and a list's unselected name greyed).
    virtual bool disabledAtIndex(int index) = 0;
    // The badges: close, quit, force quit, the force-quit question and launch. No array draws
    // the minimise mark; it is asked for by the owner's own views.
    virtual bool closeAtIndex(int) { return false; }
    virtual bool stopAtIndex(int index) = 0;
    virtual bool killAtIndex(int index) = 0;
    virtual bool questionAtIndex(int index) = 0;
    virtual bool startAtIndex(int index) = 0;
    virtual bool minimizeAtIndex(int) { return false; }
    // Drawn by the list when there are no items.
    virtual QString emptyMessage() = 0;
    // A click on an item, or an assistive technology's press.
    virtual void CommitChangesAndClose() = 0;
    // A press held on the selected item: the owner's menu at that global position.
    virtual void openContextualMenu(const QPoint& global) = 0;
    // Files are accepted only by an owner that answers true here; it then gets the dropped
    // local files to open with the selected item.
    virtual bool RespondsToCommitChangesAndCloseAndOpenFiles() const { return false; }
    virtual void CommitChangesAndCloseAndOpenFiles(const QList<QUrl>&) {}
};

// What an icon array asks the window that owns it: the items to show with their marks, the
// selection it moves, and what a click on an item does. Main thread only.
#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QUrl>
#include <QString>

class IconArrayController
{
public:
    virtual ~IconArrayController() = default;

    virtual int Count() = 0;
    virtual int selectionIndex() = 0;
    virtual void setSelectionIndex(int index) = 0;
    virtual QString nameAtIndex(int index) = 0;
    virtual QImage iconAtIndex(int index) = 0;
    // Drawn dimmed.
    virtual bool disabledAtIndex(int index) = 0;
    // The badges: quit, force quit, launch, the force-quit question, close and minimise.
    virtual bool stopAtIndex(int index) = 0;
    virtual bool killAtIndex(int index) = 0;
    virtual bool startAtIndex(int index) = 0;
    virtual bool questionAtIndex(int index) = 0;
    virtual bool closeAtIndex(int) { return false; }
    virtual bool minimizeAtIndex(int) { return false; }
    // Drawn when there are no items.
    virtual QString emptyMessage() = 0;
    // A click that ends on the selected item.
    virtual void IconArrayChoseSelection() = 0;
    // A long press on the selected item: the owner's menu at that global position.
    virtual void IconArrayOpenMenu(const QPoint&) {}
    // Files dropped on item `index`; false: the owner takes no files.
    virtual bool IconArrayDroppedFiles(int, const QList<QUrl>&) { return false; }
};

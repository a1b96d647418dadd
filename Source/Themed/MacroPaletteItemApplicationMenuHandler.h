// The contextual menu of an application's palette entry: what a click with modifiers does
// (activate, hide, get info, reveal, quit; each title says which modifiers choose it), excluding
// the application from the palette, restoring excluded ones, and the palette's two options.
// One handler lives with each menu (its child) and fills it every time it opens, for the
// application of the entry it was last given. Main thread only.
#pragma once

#include <QObject>

#include "MFramework/MacroPaletteItem.h"

class QVMenu;
class QVMenuItem;

class MacroPaletteItemApplicationMenuHandler : public QObject
{
    Q_OBJECT
public:
    // The handler kept with `menu` (made on first use), now for `item`'s application; it then
    // fills the menu.
    static void MenuNeedsUpdate(QVMenu* menu, const MacroPaletteItem& item);

    void menuNeedsUpdate(QVMenu* menu);

    // The item's tag is the click result to apply.
    Q_INVOKABLE void doApply(QObject* sender);
    Q_INVOKABLE void doExclude(QObject* sender);
    Q_INVOKABLE void doRestoreExcluded(QObject* sender);
    Q_INVOKABLE void doSortByLaunchDate(QObject* sender);
    Q_INVOKABLE void doHideOthersWhenSwitching(QObject* sender);

private:
    explicit MacroPaletteItemApplicationMenuHandler(QVMenu* menu);
    QVMenuItem* itemWithTitle(const QString& title, const QByteArray& action, int64_t tag);

    MacroPaletteItem i_application;
};

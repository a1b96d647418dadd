// What a clipboard switcher row asks of the switcher that holds it: the list it joins, whether the
// information line shows, and the commands of its action menu, each for a set of row views. The
// switcher window implements it; tests implement it with a recorder.
#pragma once

#include <QList>

#include "Views/ViewList.h"

class ClipboardSwitcherViewListItemController;
class ViewListItem;

class ClipboardSwitcherRowOwner
{
public:
    virtual ~ClipboardSwitcherRowOwner() = default;

    virtual ViewList* clipboardViewList() = 0;
    virtual bool infoDisplayed() = 0;
    virtual void doActionOnViews(const QList<ViewListItem*>& views) = 0;

    // `action` is the character of the command: 'x' cut to, 'c' copy to.
    virtual void handleCutCopyAction(char16_t action, const QList<ViewListItem*>& views, bool forceButton) = 0;
    virtual void handleFavoriteForViews(const QList<ViewListItem*>& views) = 0;
    virtual void handleSendForViews(const QList<ViewListItem*>& views) = 0;
    virtual void handleDeleteClipboardForViews(const QList<ViewListItem*>& views) = 0;
    virtual void pasteClipboardForViews(const QList<ViewListItem*>& views, bool plain, bool image, bool close,
                                        bool justset) = 0;
    // The rows the contextual menu of `row` acts on: the selection when `row` is selected, else
    // `row` alone.
    virtual ViewListControllers controllersForContextualMenuForItem(ClipboardSwitcherViewListItemController* row) = 0;
};

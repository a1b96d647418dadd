#include "TriggerEditors/TapCountMenus.h"

#include <algorithm>

#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "Triggers/THotKeyTriggerManager.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// A copy of a three-tap item for `taps` taps, tagged `tag`, added to `menu`.
QVMenuItem* AppendTapItem(QVMenu* menu, const QVMenuItem* model, int taps, int64_t tag)
{
    QString title = model->title();
    title.replace(u'3', QString::number(taps));
    auto* item = new QVMenuItem(title, model->action(), QString(), menu);
    item->setTarget(model->target());
    item->setTag(tag);
    item->setState(0);
    menu->addItem(item);
    return item;
}
} // namespace

namespace TapCountMenus
{
void setupTappedMenu(QVMenu* menu)
{
    const int max = THotKeyTriggerManager::MaxTapsShowInEditor();
    if (!menu || menu->itemWithTag(100 + max))
        return;
    QVMenuItem* three = menu->itemWithTag(103);
    QVMenuItem* threeOnly = menu->itemWithTag(203);
    if (!three || !threeOnly)
    {
        QVAssertFailed("item103 && item203");
        return;
    }
    for (int n = 4; n <= max; ++n)
    {
        AppendTapItem(menu, three, n, 100 + n);
        AppendTapItem(menu, threeOnly, n, 200 + n);
    }
}

void selectTappedPopUpButton(QVPopUpButton* popUp, bool only, int tapCount)
{
    QVAssertText(!only || tapCount > 0, "!only or tapCount > 0");
    if (!popUp)
        return;
    QVMenu* menu = popUp->menu();
    tapCount = std::clamp(tapCount, 0, kMostTapsInATag);
    const int64_t tag = (only ? 200 : 100) + tapCount;
    QVMenuItem* item = menu->itemWithTag(tag);
    if (!item)
    {
        QVMenuItem* model = menu->itemWithTag(only ? 203 : 103);
        if (!model)
        {
            QVAssertFailed(only ? "item203" : "item103");
            return;
        }
        item = AppendTapItem(menu, model, tapCount, tag);
    }
    popUp->selectItemAtIndex(int(menu->actions().indexOf(item)));
}
} // namespace TapCountMenus

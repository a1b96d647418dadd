#include "ActionEditors/Shared/RemoteControlPressMenu.h"

#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVMenuItem.h"

namespace RemoteControlPressMenu
{
QList<QVMenuItem*> ActionMenuExtraItems(QObject* target, const QByteArray& action, int currentPressMode,
                                        bool offerRepeat)
{
    static const struct
    {
        const char* title;
        int mode;
        bool repeats;
    } kModes[] = {
        {"Press and Release", 0, false},
        {"Press and Hold", 1, false},
        {"Press and Repeat", 2, true},
        {"Release", 3, false},
    };
    QList<QVMenuItem*> items;
    for (const auto& mode : kModes)
    {
        if (mode.repeats && !offerRepeat)
            continue;
        auto* item = new QVMenuItem(QString::fromLatin1(mode.title), action, QString());
        item->setTarget(target);
        item->setTag(mode.mode);
        item->setState(mode.mode == currentPressMode ? QVMenuItem::OnState : QVMenuItem::OffState);
        qvr::qvr_setContextualMenuImagesClearOffState(item);
        items << item;
    }
    return items;
}
} // namespace RemoteControlPressMenu

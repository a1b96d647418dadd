// The gear-menu items that choose one value of a small enumeration: one per value in order,
// titled by the localised text of the prefix and the value's saved name, tagged with the value,
// the current one checked and the others without a mark.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVMenuItem.h"
#include "Utility/Prompts/ByNameWidth.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace ActionEnumMenuExtra
{
// `names` holds the saved names in value order, from 0.
template <typename E>
QList<QVMenuItem*> Items(QObject* target, const QByteArray& action, E current, const QString& keyPrefix,
                         const QStringList& names)
{
    QList<QVMenuItem*> items;
    for (qsizetype value = 0; value < names.size(); ++value)
    {
        auto* item = new QVMenuItem(qvr::localized(keyPrefix + names[value]), action, QString());
        item->setTarget(target);
        item->setTag(int64_t(value));
        item->setState(int64_t(current) == int64_t(value) ? QVMenuItem::OnState : QVMenuItem::OffState);
        qvr::qvr_setContextualMenuImagesClearOffState(item);
        items << item;
    }
    return items;
}
} // namespace ActionEnumMenuExtra

namespace ByNameWidth
{
// The width items of the pick-by-name panes' gear menus (doByNameWidth:, tag the width).
QList<QVMenuItem*> ActionMenuExtraItems(QObject* receiver, Type current);
} // namespace ByNameWidth

#include "EditorFields/QVJSONEditor.h"

#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVMenuItem.h"
#include "Utility/Text/QVBasicStringExtension.h"

namespace QVJSONEditor
{
QList<QVMenuItem*> ActionMenuExtraItems(QObject* receiver, QVJSON::OutputFormat current)
{
    struct Toggle
    {
        const char* titleKey;
        int32_t bit;
    };
    QList<QVMenuItem*> items;
    for (const Toggle& toggle : {Toggle{"Pretty JSON Format", QVJSON::kPrettyBit}, Toggle{"Strict JSON Format", QVJSON::kStrictBit}})
    {
        auto* item = new QVMenuItem(qvr::localized(QString::fromLatin1(toggle.titleKey)), "doJSONOutputFormatMenu:", QString());
        item->setTarget(receiver);
        item->setTag(int32_t(current) ^ toggle.bit);
        item->setState((int32_t(current) & toggle.bit) ? QVMenuItem::OnState : QVMenuItem::OffState);
        qvr::qvr_setContextualMenuImagesClearOffState(item);
        items << item;
    }
    return items;
}
} // namespace QVJSONEditor

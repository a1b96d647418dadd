#include "EditorFields/Devices/WebBrowserInterfaceEditor.h"

#include "Actions/Sources/WebBrowserInterface.h"
#include "HIFramework/ContextualMenuImages.h"
#include "HIFramework/QVMenuItem.h"

namespace WebBrowserInterfaceEditor
{
QList<QVMenuItem*> ActionMenuExtraItems(const WebBrowserInterface* current, QObject* receiver)
{
    QList<QVMenuItem*> items;
    for (const WebBrowserInterface* browser :
         {WebBrowserInterface::Safari(), WebBrowserInterface::GoogleChrome(),
          WebBrowserInterface::FrontBrowser()})
    {
        auto* item = new QVMenuItem(browser->GetName(), "doSelectWebBrowser:");
        item->setTarget(receiver);
        item->setRepresentedObject(browser->GetName());
        item->setState(browser == current ? QVMenuItem::OnState : QVMenuItem::OffState);
        qvr::qvr_setContextualMenuImagesClearOffState(item);
        items << item;
    }
    return items;
}
} // namespace WebBrowserInterfaceEditor

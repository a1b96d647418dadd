// The editor half of the browser interfaces: the gear-menu items that choose which browser a web
// action addresses.
#pragma once

#include <QList>

class QObject;
class QVMenuItem;
class WebBrowserInterface;

namespace WebBrowserInterfaceEditor
{
// Safari, Google Chrome and the front browser, in that order: each titled with its interface's
// name, action doSelectWebBrowser: on `receiver`, the name as represented object, and checked
// when it is `current`. The caller owns the items.
QList<QVMenuItem*> ActionMenuExtraItems(const WebBrowserInterface* current, QObject* receiver);
} // namespace WebBrowserInterfaceEditor

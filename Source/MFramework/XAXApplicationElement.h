// The element of a running application: its title and icon, whether it is in front, and its
// menu bar and front window.
#pragma once

#include "MFramework/XIcon.h"
#include "MFramework/XAXMenuBar.h"
#include "MFramework/XAXUIElement.h"
#include "MFramework/XAXWindowElement.h"

class QVRRunningApplication;

class XAXApplicationElement : public XAXUIElement
{
public:
    // The front application: from the running-applications list on the main thread, from the
    // accessibility layer elsewhere. Empty (with an assertion) when there is none.
    XAXApplicationElement();
    XAXApplicationElement(const Platform::AccessibleElement& element) : XAXUIElement(element) {}
    explicit XAXApplicationElement(const QVRRunningApplication& application);
    explicit XAXApplicationElement(qint64 processIdentifier);

    using XAXUIElement::GetTitle;
    // The running application's display name, else "pid<N>"; nullopt for an empty element or
    // an unknown process.
    virtual std::optional<QString> GetTitle() const;
    XIcon GetApplicationIcon() const;
    void SetFrontmost();
    XAXMenuBar GetMenuBar() const;
    XAXWindowElement GetMainWindow() const;
    // The focused window, else the main window: the "front window" wherever the system speaks
    // of one.
    XAXWindowElement GetFocusedOrMainWindow() const;
};

#include "MFramework/XAXWindowElementList.h"

XAXWindowElementList::XAXWindowElementList(const XAXApplicationElement& application)
    : mApplication(application.Element())
{
    if (mApplication.IsEmpty())
        return;
    const XAXWindowElement front = mApplication.GetFocusedOrMainWindow();
    if (const auto windows = mApplication.CopyAttributeValueAsArray(QStringLiteral("AXWindows")))
        for (const QVariant& window : *windows)
            mWindows.emplace_back(window.value<Platform::AccessibleElement>());
    if (mWindows.empty() && front)
        mWindows.push_back(front);
}

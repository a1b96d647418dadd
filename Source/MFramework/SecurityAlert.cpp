#include "MFramework/SecurityAlert.h"

#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::function<void(const SecurityAlert&)>& Hook()
{
    static std::function<void(const SecurityAlert&)> hook;
    return hook;
}
} // namespace

SecurityAlert SecurityAlert::FromKeys(const QString& titleKey, const QString& explanation, const QString& button1Key,
                                      const QString& button2Key)
{
    SecurityAlert alert;
    alert.title = qvr::localized(titleKey);
    alert.explanation = explanation;
    alert.button1 = button1Key.isEmpty() ? QString() : qvr::localized(button1Key);
    alert.button2 = button2Key.isEmpty() ? QString() : qvr::localized(button2Key);
    return alert;
}

void SecurityAlert::Show(const SecurityAlert& alert)
{
    if (Hook())
        Hook()(alert);
    else
        QVLog("always", "%@: %@ (the alert window is not available on this system)", alert.title, alert.explanation);
}

void SecurityAlert::SetShowHook(std::function<void(const SecurityAlert&)> hook)
{
    Hook() = std::move(hook);
}

#include "Conditions/WindowConditionApplication.h"

#include "MFramework/XApplicationIdentifier.h"
#include "XCAF/XPropertyList.h"

namespace
{
const QString kFrontKey = QStringLiteral("IsFrontApplication");
const QString kApplicationKey = QStringLiteral("Application");
} // namespace

void WindowConditionApplication::Save(bool frontApplication, const XApplicationIdentifier& application,
                                      QVariantMap& dictionary)
{
    dictionary.insert(kFrontKey, frontApplication);
    if (!frontApplication)
        dictionary.insert(kApplicationKey, application.CopyToPropertyList());
}

void WindowConditionApplication::Load(const QVariantMap& dictionary, bool& frontApplication,
                                      XApplicationIdentifier& application)
{
    frontApplication = PlistBool(dictionary.value(kFrontKey)).value_or(true);
    application.Reset();
    if (!frontApplication)
    {
        // A value that is not a dictionary is a damaged key, not a reason to lose the condition.
        const QVariant stored = dictionary.value(kApplicationKey);
        if (PlistIsDictionary(stored))
            application.LoadFromPropertyList(stored);
    }
    if (!application.HasValue())
        frontApplication = true;
}

// The application part shared by the front-window and any-window conditions: the flag
// "IsFrontApplication" and, only when it is false, the chosen application under "Application".
#pragma once

#include <QVariantMap>

class XApplicationIdentifier;

namespace WindowConditionApplication
{

void Save(bool frontApplication, const XApplicationIdentifier& application, QVariantMap& dictionary);
// A chosen application that holds no value leaves the flag true.
void Load(const QVariantMap& dictionary, bool& frontApplication, XApplicationIdentifier& application);

} // namespace WindowConditionApplication

// The JSON actions' gear-menu items for the output format: two toggles, Pretty and Strict, each
// tagged with the format the toggle would give.
#pragma once

#include <QList>

#include "Utility/Tokens/QVJSON.h"

class QObject;
class QVMenuItem;

namespace QVJSONEditor
{
QList<QVMenuItem*> ActionMenuExtraItems(QObject* receiver, QVJSON::OutputFormat current);
} // namespace QVJSONEditor

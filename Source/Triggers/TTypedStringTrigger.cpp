#include "Triggers/TTypedStringTrigger.h"

#include "XCAF/XPropertyList.h"

QString TTypedStringTrigger::GetTypedString() const
{
    return PlistString(DictionaryValue(u"TypedString")).value_or(QString());
}

// Inserting chosen text where the user is typing: the key window's controller, when it adopts
// InsertTokenTextWindowDelegateProtocol, names its real first responder; when that is a
// change-reporting text field or view, the text goes there as if chosen from a menu and the
// field reports the change. Anywhere else nothing happens. Main thread only.
#pragma once

#include <QString>

#include "Utility/Text/QVRange.h"

class QObject;
class QWidget;

class InsertTokenTextWindowDelegateProtocol
{
public:
    virtual ~InsertTokenTextWindowDelegateProtocol() = default;
    virtual QObject* insertTokenTextRealFirstResponder() = 0;
};

namespace InsertTokenText
{
// The field or view that inserted text goes to, or none.
QWidget* Where();
bool Can();
// With `replacing`, the target's whole text is replaced.
void Insert(const QString& text, bool replacing);
// Replaces the selection and then selects `range` counted from the start of the inserted text.
void Insert(const QString& text, QVRange range);
// Replaces a variable-name field's text, inserts everywhere else.
void InsertReplacingIfVariable(const QString& text);
// A function's text with its argument list selected, when it has one.
void InsertFunction(const QString& text);
} // namespace InsertTokenText

// The dictionary pop-up beside a dictionary-name field and the field's colouring.
#pragma once

class QObject;
class QVPopUpButton;
class QVTextField;

namespace QVDictionaryEditor
{
// Keeps the first item and lists the persistent dictionaries after it (doSelectDictionary:,
// the name as represented object); the one the field names is selected.
void FillDictionaryPopUpMenu(QVPopUpButton* popup, QVTextField* nameField, QObject* receiver);
// Normal for a valid name (also after token expansion), a warning for a text with a token
// that does not give one, an error otherwise.
void SetDictionaryFieldColor(QVTextField* field);
} // namespace QVDictionaryEditor

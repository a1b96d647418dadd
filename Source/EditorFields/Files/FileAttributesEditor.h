// The editor half of the file attributes: the popup from which the file-attribute action and
// condition editors choose an attribute.
#pragma once

#include <vector>

#include "MFramework/FileAttributes.h"

class QObject;
class QVPopUpButton;

namespace FileAttributesEditor
{
// Replaces the popup's items with one item per type of `types`, in that order ("kFileAttributeMenu"
// + the type's name, localised; action doSelectFileAttributeType, target `receiver`, tag the
// type, enabled), and selects the item of `current` (none when it is not listed).
void FillFileAttributeTypeMenu(QVPopUpButton* popup, QObject* receiver, FileAttributeType current,
                               const std::vector<FileAttributeType>& types);
} // namespace FileAttributesEditor

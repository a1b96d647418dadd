// The field controls that layout files may name.
#pragma once

namespace EditorFields
{
void InstallClasses();
} // namespace EditorFields

#include "EditorKit/EditorShell.h"

namespace
{
EditorShell* gShell = nullptr;
} // namespace

EditorShell* EditorShell::Get()
{
    return gShell;
}

void EditorShell::Set(EditorShell* shell)
{
    gShell = shell;
}

#pragma once

// Binds the hooks by which lower layers call the editor: the macro file's banners, window
// reloads and quitting. The editor's main() calls it once, after the application object exists.
void InstallEditorHooks();

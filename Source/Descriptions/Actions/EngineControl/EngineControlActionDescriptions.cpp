// The describers of the EngineControl actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(ASendMessageToEditor, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ADontRotateStatusMenu, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ATypedStringDuplicatePalette, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AConcealMacroPalettes, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetActionDelay, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ADebuggerAction, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ALog, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AApplicationsPaletteToggle, HBaseActionDescription)

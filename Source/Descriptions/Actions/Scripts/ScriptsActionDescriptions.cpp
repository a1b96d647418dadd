// The describers of the Scripts actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(APlugIn, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteAppleScript, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteShellScript, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteShortcut, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteJavaScriptForAutomation, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteSwiftScript, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AExecuteWorkflow, HBaseActionDescription)

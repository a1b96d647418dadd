// The describers of the Prompts actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(AAlert, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptWithList, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptForUserInput, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptForFile, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptForRect, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ADisplayProgress, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(APromptForSnippet, HBaseActionDescription)

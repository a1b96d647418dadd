// The describers of the Text actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(AFilterClipboard, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASearchReplaceClipboard, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASearchReplaceVariable, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASearchVariable, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASearchClipboard, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AFilterVariable, HBaseActionDescription)

// The describers of the ControlFlow actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(ASemaphore, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(APause, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ACancel, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AThrow, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(APauseUntilChange, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AReturn, HBaseActionDescription)

// The describers of the StreamDeck actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(AStreamDeckShow, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AStreamDeckSetTitle, HBaseActionDescription)

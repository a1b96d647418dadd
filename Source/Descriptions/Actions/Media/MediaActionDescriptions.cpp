// The describers of the Media actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(AiTunesControl, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AQuickTimePlayerControl, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASystemVolume, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASendMIDIMessage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetAudioDevice, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AMuteAudioDevice, HBaseActionDescription)

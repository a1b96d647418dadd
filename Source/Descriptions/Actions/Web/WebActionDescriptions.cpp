// The describers of the Web actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(AOpen1Password, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASafariControl, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetVariableToSafariField, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetSafariCheckbox, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetSafariRadio, HBaseActionDescription)

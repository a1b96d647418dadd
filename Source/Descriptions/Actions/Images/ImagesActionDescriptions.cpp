// The describers of the Images actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(AOCRImage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetFileIcon, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ATransformImage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AResizeImage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ACompositeImage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ADrawImage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AGetImageSize, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ATrimImage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ADisplayImage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ANewImage, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetDesktopImage, HBaseActionDescription)

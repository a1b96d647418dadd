// The describers of the Files actions. A class listed here says nothing of its own yet
// and shows the base summary; a class that describes itself gets its own describer file.
#include "Descriptions/HBaseActionDescription.h"

QV_DEFINE_ACTION_DESCRIPTION(AFile, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AReadFile, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AWriteFile, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ANewFolder, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASplitPath, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AGetFileAttribute, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(ASetFileAttribute, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AOpen1File, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AOpenFinderSelection, HBaseActionDescription)
QV_DEFINE_ACTION_DESCRIPTION(AOpenPrefPane, HBaseActionDescription)

#include "MFramework/SystemPowerWatcher.h"

void SystemPowerWatcher::ExecutionAllFinished() {}

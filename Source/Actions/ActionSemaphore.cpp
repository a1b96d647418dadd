#include "Actions/ActionSemaphore.h"

void ActionSemaphore::ExecutionGroupFinished(const QUuid&) {}

void ActionSemaphore::ExecutionGroupAllFinished() {}

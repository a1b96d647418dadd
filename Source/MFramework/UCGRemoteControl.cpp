#include "MFramework/UCGRemoteControl.h"

void UCGRemoteControl::ExecutionGroupFinished(const QUuid&) {}

void UCGRemoteControl::ExecutionGroupAllFinished() {}

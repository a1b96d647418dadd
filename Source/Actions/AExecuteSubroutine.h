// Stand-in: the Execute Subroutine action is written with the control-flow actions; until then
// this holds only what the executor asks of it.
#pragma once

#include <QString>

#include "Actions/HBaseAction.h"

class AExecuteSubroutine : public HBaseAction
{
public:
    // The value of the Return action that ended the subroutine this action waits for.
    virtual void SetExecutionResult(const QString& result) = 0;

protected:
    AExecuteSubroutine() = default;
    AExecuteSubroutine(const AExecuteSubroutine& other) = default;
};

// Per-run state that an asynchronous action keeps while the executor waits for it. The
// executor owns it and destroys it when the action is done or aborted.
#pragma once

class HBaseExecutionInfo
{
public:
    virtual ~HBaseExecutionInfo() {}
};

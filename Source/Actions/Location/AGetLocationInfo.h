// One run of Get Location: the location request and, once the position is disposed of by
// typing or pasting, that operation until it is done. Destroying it (completion, abort, the
// time-out) ends the request and stops the location client.
#pragma once

#include <memory>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HBaseExecutionInfo.h"
#include "MFramework/InsertText.h"
#include "Platform/GetLocationInterface.h"

class AGetLocationInfo : public HBaseExecutionInfo
{
public:
    // The executor looks at the action as soon as the request is done, not at its next tick.
    AGetLocationInfo()
        : mRequest(std::make_unique<Platform::GetLocationInterface>([] { HExecuteActionListManager::TickSoon(); }))
    {
    }
    ~AGetLocationInfo() override
    {
        if (mRequest)
            mRequest->done();
    }

    // None once the request is finished and its result handed on.
    Platform::GetLocationInterface* Request() const { return mRequest.get(); }
    void FinishRequest() { mRequest.reset(); }
    std::unique_ptr<InsertText>& PendingInsert() { return mPendingInsert; }

private:
    std::unique_ptr<Platform::GetLocationInterface> mRequest;
    std::unique_ptr<InsertText> mPendingInsert;
};

// The state of one evaluation of a condition list, kept in the execution-info slot of the
// owning action: a result and a per-condition slot for each condition, in list order.
#pragma once

#include <memory>
#include <vector>

#include "Actions/Framework/HBaseExecutionInfo.h"

enum class ConditionTestResult : int32_t
{
    kInProgress = 0,
    kFalse = 1,
    kTrue = 2,
};

class ConditionTestExecutionInfo : public HBaseExecutionInfo
{
public:
    std::vector<ConditionTestResult> mConditionTestResults;
    std::vector<std::unique_ptr<HBaseExecutionInfo>> mConditionTestExecutionInfos;
};

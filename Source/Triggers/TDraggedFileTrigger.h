// Stand-in: the dragged-file trigger; only its kind is known here.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TDraggedFileTrigger final : public TBaseTrigger
{
public:
    explicit TDraggedFileTrigger(TriggerType type, QVariantMap dictionary) : TBaseTrigger(type, std::move(dictionary)) {}
    std::unique_ptr<TBaseTrigger> Clone() const override { return std::unique_ptr<TBaseTrigger>(new TDraggedFileTrigger(*this)); }
    TDraggedFileTrigger* GetAsDraggedFileTrigger() override { return this; }
};

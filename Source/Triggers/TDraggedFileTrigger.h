// The dragged-file trigger makes its macro's palette entry accept dropped files; the palette fires it
// once per file with the file's path as the value. It has no settings of its own.
#pragma once

#include "Triggers/TBaseTrigger.h"

class TDraggedFileTrigger final : public TBaseTrigger
{
public:
    TDraggedFileTrigger();

    TriggerType GetTriggerType() const override { return kTriggerTypeDraggedFile; }
    void SaveSubclassToDictionary(QVariantMap&) const override {}
    void LoadSubclassFromDictionary(const QVariantMap&) override {}
    long CompareWithSame(const TBaseTrigger&) const override { return 0; }
    std::unique_ptr<TBaseTrigger> Clone() const override;
    TDraggedFileTrigger* GetAsDraggedFileTrigger() override { return this; }

    QString GetDescription() const override;
    QString GetShortDescription() const override;
};

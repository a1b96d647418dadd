// The pane of the trigger types that have no settings: it says what the trigger does and edits
// nothing, so it never asks its row to save.
#pragma once

#include <memory>

#include <QPointer>

#include "HIFramework/QVTextField.h"
#include "HIFramework/QVView.h"
#include "TriggerEditors/TriggerEditorProtocol.h"

class TGenericTriggerEditor : public TriggerEditorProtocol
{
public:
    static constexpr double kHeight = 24;

    TGenericTriggerEditor();
    ~TGenericTriggerEditor() override;

    QVView* view() const override { return mView; }
    QObject* setTrigger(const TBaseTrigger& trigger) override;
    const TBaseTrigger* trigger() const override { return mTrigger.get(); }
    void entryWasRemoved() override {}
    void SetupWithController(TriggerEditorRow* row) override { mRow = row; }

    QVTextField* descriptionField() const { return mText; }

private:
    QPointer<QVView> mView;
    QPointer<QVTextField> mText;
    std::unique_ptr<TBaseTrigger> mTrigger;
    TriggerEditorRow* mRow = nullptr;
};

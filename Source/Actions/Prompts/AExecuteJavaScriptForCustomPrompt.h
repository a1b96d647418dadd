// Execute JavaScript in Custom Prompt: runs a script (text or file) in the open custom HTML
// prompts, all of them or those whose window identifier matches, and disposes of the value as
// script actions do: the one prompt's value, or "Multiple" when it ran in several.
#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Framework/HActionOf.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "XCAF/XPlistFields.h"

class InsertText;

class AExecuteJavaScriptForCustomPrompt
    : public HActionOf<AExecuteJavaScriptForCustomPrompt, HActionType::ExecuteJavaScriptForCustomPrompt>
{
public:
    AExecuteJavaScriptForCustomPrompt();
    AExecuteJavaScriptForCustomPrompt(const AExecuteJavaScriptForCustomPrompt& other);
    ~AExecuteJavaScriptForCustomPrompt() override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    virtual bool UseScriptText() const { return mUseText; }
    virtual void SetUseScriptText(bool use) { mUseText = use; }
    virtual const QString& GetScriptText() const { return mText; }
    // Turns use text on.
    virtual void SetScriptText(const QString& text)
    {
        mText = text;
        mUseText = true;
    }
    virtual DisplayResultsKind GetDisplayKind() const { return mDisplay.GetKind(); }
    virtual void SetDisplayKind(DisplayResultsKind kind) { mDisplay.SetKind(kind); }
    virtual QString GetVariable() const { return mDisplay.GetVariable(); }
    virtual void SetVariable(const QString& name) { mDisplay.SetVariable(name); }
    virtual QString GetSaveToPath() const { return mDisplay.GetSaveToPath(); }
    virtual void SetSaveToPath(const QString& path) { mDisplay.SetSaveToPath(path); }

    const QString& GetWindowID() const { return mWindowID; }
    void SetWindowID(const QString& id) { mWindowID = id; }
    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }
    const DisplayResults::Data& GetDisplayData() const { return mDisplay; }
    void UpdateToDefaultValues(bool forNewAction) override;

private:
    friend HActionOf;
    static const PlistFields<AExecuteJavaScriptForCustomPrompt>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const AExecuteJavaScriptForCustomPrompt& from);
    void AbandonResults();

    QString mWindowID;
    bool mUseText = true;
    QString mText;
    QString mPath;
    DisplayResults::Data mDisplay{kDisplayResultsNone};
    std::vector<ThreadDataHolder> mResults;
    std::unique_ptr<InsertText> mPendingInsertion;
};

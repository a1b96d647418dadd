// Prompt for Snippet: shows a snippet with its %Ask…% fields turned into editable fields and,
// on OK, disposes of the snippet rebuilt with what the fields hold (typed, pasted, shown,
// stored in a variable, put on a clipboard or saved to a file). Cancel cancels the macro.
// Either way the group's "Result Button" holds the title of the button that closed it.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Framework/HActionOf.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class HPromptForSnippetController;
class InsertText;

// What the executor keeps while the snippet window shows and, after OK, while the result is
// typed or pasted. Destroying it closes the window.
class APromptForSnippetInfo : public HBaseExecutionInfo
{
public:
    APromptForSnippetInfo(std::unique_ptr<HPromptForSnippetController> controller, int64_t actionUID);
    ~APromptForSnippetInfo() override;

    // Polls the window, then the insertion; `fail` fails the action with a disposition's error.
    bool IsActionCompleted(const DisplayResults::Data& display, const std::function<void(const QString&)>& fail);

    HPromptForSnippetController* Controller() const { return mController.get(); }

private:
    std::unique_ptr<HPromptForSnippetController> mController;
    std::unique_ptr<InsertText> mInsertion;
    int64_t mActionUID = 0;
};

class APromptForSnippet : public HActionOf<APromptForSnippet, HActionType::PromptForSnippet>
{
public:
    APromptForSnippet() { TakeFieldDefaults(); }

    void AddMatchStrings(StringSearchee& searchee) const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    // Never called: the executor runs the action with its execution state.
    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }
    TokenTextProcessingModeType GetProcessingMode() const { return mProcessingMode; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    DisplayResultsKind GetDisplayKind() const { return mDisplay.GetKind(); }
    void SetDisplayKind(DisplayResultsKind kind) { mDisplay.SetKind(kind); }
    QString GetVariable() const { return mDisplay.GetVariable(); }
    void SetVariable(const QString& name);
    const QString& GetSaveToPath() const { return mDisplay.GetSaveToPath(); }
    void SetSaveToPath(const QString& path);
    const DisplayResults::Data& GetDisplayData() const { return mDisplay; }

protected:
    // Only saving to a file can fail.
    bool CanFailWithSettings() const override { return mDisplay.GetKind() == kDisplayResultsFile; }

private:
    friend HActionOf;
    static const PlistFields<APromptForSnippet>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const APromptForSnippet& from) { mDisplay = from.mDisplay; }

    QString mTitle;
    QString mText;
    TokenTextProcessingModeType mProcessingMode{};
    DisplayResults::Data mDisplay{kDisplayResultsPasting};
};

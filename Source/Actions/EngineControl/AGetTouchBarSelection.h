// Get Touch Bar Selection: offers its buttons in the Touch Bar and stores the one pressed by
// its result disposition. Where there is no Touch Bar the result is "Touch Bar Not Available".
#pragma once

#include <memory>

#include <QString>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Executor/DisplayResults.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/HBaseExecutionInfo.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

// What the action keeps while it runs; the executor owns it and destroying it closes the bar.
class AGetTouchBarSelectionInfo : public HBaseExecutionInfo
{
public:
    explicit AGetTouchBarSelectionInfo(const QStringList& buttons);
    ~AGetTouchBarSelectionInfo() override;

    std::unique_ptr<HTouchBarSelectionController> mWindow;
    bool mNotAvailable = false;
    // The typing or pasting of the result, polled until it is done.
    std::unique_ptr<InsertText> mInsert;
};

class AGetTouchBarSelection : public HActionOf<AGetTouchBarSelection, HActionType::GetTouchBarSelection>
{
public:
    AGetTouchBarSelection() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    void UpdateToDefaultValues(bool forNewAction) override;

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;

    DisplayResultsKind GetDisplayKind() const { return mDisplayKind; }
    void SetDisplayKind(DisplayResultsKind kind) { mDisplayKind = kind; }
    const QString& GetVariable() const { return mVariable; }
    void SetVariable(const QString& name) { mVariable = name; }
    const QString& GetSaveToPath() const { return mSaveToPath; }
    void SetSaveToPath(const QString& path) { mSaveToPath = path; }
    const QString& GetButtons() const { return mButtons; }
    void SetButtons(const QString& buttons) { mButtons = buttons; }

private:
    friend HActionOf;
    static const PlistFields<AGetTouchBarSelection>& Fields();
    std::unique_ptr<InsertText> DisposeOfResult(const QString& result);

    QString mButtons;
    TokenTextProcessingModeType mProcessingMode{};
    DisplayResultsKind mDisplayKind{};
    QString mVariable;
    QString mSaveToPath;
};

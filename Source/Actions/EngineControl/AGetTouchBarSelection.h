// Get Touch Bar Selection: offers its buttons in the Touch Bar and stores the one pressed by
// its result disposition. Where there is no Touch Bar the result is "Touch Bar Not Available".
#pragma once

#include <memory>

#include <QString>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/HBaseExecutionInfo.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

// The stand-in of the result disposition until the display-results service exists: its keys,
// and storing into a variable.
enum DisplayResultsKind : int32_t
{
    kDisplayResultsNone = 0,
    kDisplayResultsWindow,
    kDisplayResultsBriefly,
    kDisplayResultsLarge,
    kDisplayResultsTyping,
    kDisplayResultsPasting,
    kDisplayResultsVariable,
    kDisplayResultsAppendVar,
    kDisplayResultsClipboard,
    kDisplayResultsFile,
    kDisplayResultsAsynchronously,
};
inline constexpr const char* kDisplayResultsKindNames[] = {
    "None",     "Window",    "Briefly",   "Large", "Typing",        "Pasting",
    "Variable", "AppendVar", "Clipboard", "File",  "Asynchronously"};
inline constexpr PlistEnum<DisplayResultsKind> kDisplayResultsKinds{kDisplayResultsKindNames,
                                                                    kDisplayResultsNone};

// What the action keeps while it runs; the executor owns it and destroying it closes the bar.
class AGetTouchBarSelectionInfo : public HBaseExecutionInfo
{
public:
    explicit AGetTouchBarSelectionInfo(const QStringList& buttons);
    ~AGetTouchBarSelectionInfo() override;

    std::unique_ptr<HTouchBarSelectionController> mWindow;
    bool mNotAvailable = false;
};

class AGetTouchBarSelection : public HActionOf<AGetTouchBarSelection, HActionType::GetTouchBarSelection>
{
public:
    AGetTouchBarSelection() = default;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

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
    void DisposeOfResult(const QString& result);

    QString mButtons = QStringLiteral("One|Two|Three");
    TokenTextProcessingModeType mProcessingMode = kNormal;
    DisplayResultsKind mDisplayKind = kDisplayResultsVariable;
    QString mVariable = QStringLiteral("VarName");
    QString mSaveToPath = QStringLiteral("");
};

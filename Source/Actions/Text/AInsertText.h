// Insert Text: types its token-expanded text into the front or a chosen application, or pastes
// it as plain or styled text into the front one, and then steps back over the characters after
// an insertion point ("%|%") with Left Arrow; or shows it in a window, briefly as a notification,
// or in large type. The typing and pasting are the insertion service's (MFramework/InsertText);
// this action prepares the text, starts the service and waits for it. Showing goes through
// DisplayResults, which the engine's windows serve where they exist.
//
// A recording grows a typing action keystroke by keystroke: Merge folds a following recorded
// printable keystroke (Shift at most) into the text.
#pragma once

#include <memory>

#include <QUuid>

#include "Actions/Framework/HBaseAction.h"
#include "MFramework/ApplicationTarget.h"
#include "Utility/Text/StyledTextSource.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class InsertText;

enum InsertTextActionType : int32_t
{
    kInsertTextByTyping = 0,
    kInsertTextByPasting = 1,
    kInsertTextByPastingStyles = 2,
    kInsertTextDisplayWindow = 3,
    kInsertTextDisplayBriefly = 4,
    kInsertTextDisplayLarge = 5,
};
inline constexpr PlistEnumName<InsertTextActionType> kInsertTextActionNames[] = {
    {kInsertTextByTyping, "ByTyping"},
    {kInsertTextByPasting, "ByPasting"},
    {kInsertTextByPastingStyles, "ByPastingStyles"},
    {kInsertTextDisplayWindow, "DisplayWindow"},
    {kInsertTextDisplayBriefly, "DisplayBriefly"},
    {kInsertTextDisplayLarge, "DisplayLarge"},
};
inline constexpr PlistEnum<InsertTextActionType> kInsertTextActions{kInsertTextActionNames,
                                                                    kInsertTextByPasting};

class AInsertText : public HBaseAction
{
public:
    AInsertText();
    AInsertText(const AInsertText& other);
    ~AInsertText() override;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    std::unique_ptr<HBaseAction> Merge(const HBaseAction& next) const override;
    HActionType GetActionType() const override { return HActionType::InsertText; }
    QString GetActionTitle() const override;
    XIcon GetActionDescriptionXIcon() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    InsertTextActionType GetAction() const { return mAction; }
    void SetAction(InsertTextActionType action) { mAction = action; }
    const StyledTextSource& GetText() const { return mText; }
    void SetPlainText(const QString& text) { mText.SetPlainText(text); }
    void SetStyledText(const QVStyledText& text) { mText.SetStyledText(text); }
    TokenTextProcessingModeType GetProcessingMode() const { return mProcessingMode; }
    const ApplicationTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ApplicationTarget& target) { mTarget = target; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }

private:
    ApplicationTarget mTarget;
    StyledTextSource mText;
    InsertTextActionType mAction = kInsertTextByPasting;
    TokenTextProcessingModeType mProcessingMode = kNormal;
    // What a run keeps until it completes: a loaded action that never runs carries none of it.
    struct Run;
    std::unique_ptr<Run> mRun;
};

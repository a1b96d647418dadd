// Set Clipboard to Text: puts token-expanded text, plain or styled, on a clipboard, or only
// shows it.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "Utility/Text/StyledTextSource.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetClipboardToText : public HActionOf<ASetClipboardToText, HActionType::SetClipboardToText>
{
public:
    ASetClipboardToText();

    QString InternalGetActionDescriptionString() const override;
    QString GetActionDescriptionShortString() const;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    void UpdateToDefaultValues(bool forNewAction) override;

    void SetText(const StyledTextSource& text) { mText = text; }
    const StyledTextSource& GetText() const { return mText; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    void SetJustDisplay(bool justDisplay) { mJustDisplay = justDisplay; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetClipboardToText& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ASetClipboardToText>& Fields();

    StyledTextSource mText;
    ClipboardTarget mTarget;
    bool mJustDisplay{};
    TokenTextProcessingModeType mProcessingMode{};
};

// Copy Clipboard: copies the contents of one clipboard (system, trigger or named) to another.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class ClipboardReference;

class ACopyClipboard : public HActionOf<ACopyClipboard, HActionType::CopyClipboard>
{
public:
    // Copies from the named clipboard that sorts first, or from the system clipboard when there
    // is none, to the system clipboard.
    ACopyClipboard();

    // The Copy Clipboard action that an older named-clipboard action stands for: from the named
    // clipboard to the system clipboard, or (`toNamed`) the other way round, with the base
    // settings of `dictionary`. A reference that finds no clipboard leaves that side as a new
    // action has it.
    static std::unique_ptr<ACopyClipboard> FromNamedClipboard(const ClipboardReference& named, bool toNamed,
                                                              const QVariantMap& dictionary);

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    void UpdateToDefaultValues(bool forNewAction) override;

    const ClipboardTarget& GetSource() const { return mSource; }
    const ClipboardTarget& GetTarget() const { return mTarget; }
    void SetSource(const ClipboardTarget& source) { mSource = source; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ACopyClipboard& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ACopyClipboard>& Fields();

    ClipboardTarget mSource;
    ClipboardTarget mTarget;
};

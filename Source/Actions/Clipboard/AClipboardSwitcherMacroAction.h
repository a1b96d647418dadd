// Cut, Copy or Paste through a named clipboard: a paste first puts the named clipboard on the
// system clipboard and presses the front application's Paste shortcut; a cut or copy presses Cut
// or Copy, waits until the clipboard history has recorded the change, and stores that newest
// history entry in the named clipboard. The reference is brought up to date first, so a renamed
// named clipboard is still found by its UID.
#pragma once

#include "Actions/Clipboard/ACutCopyPasteType.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ClipboardReference.h"

class AClipboardSwitcherMacroAction
    : public HActionOf<AClipboardSwitcherMacroAction, HActionType::ClipboardSwitcherMacroAction>
{
public:
    AClipboardSwitcherMacroAction() { TakeFieldDefaults(); }
    // The catalogue's named-clipboard Cut, Copy and Paste entries: no clipboard chosen yet.
    explicit AClipboardSwitcherMacroAction(ACutCopyPasteType kind)
    {
        TakeFieldDefaults();
        mKind = kind;
    }
    ACutCopyPasteType GetAction() const { return mKind; }
    void SetAction(ACutCopyPasteType kind) { mKind = kind; }
    void UpdateToDefaultValues(bool forNewAction) override;
    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;
    bool IsActionCompleted() override;

    ACutCopyPasteType GetKind() const { return mKind; }
    void SetKind(ACutCopyPasteType kind) { mKind = kind; }
    const ClipboardReference& GetClipboardReference() const { return mClipboard; }
    void SetClipboardUID(const QString& uid) { mClipboard.SetClipboardUID(uid); }
    CutCopyPasteWait::State GetWaitState() const { return mWait.GetState(); }

    static double ClassClipboardDelay() { return sClipboardDelay; }

private:
    friend HActionOf;
    static const PlistFields<AClipboardSwitcherMacroAction>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const AClipboardSwitcherMacroAction& from);

    ACutCopyPasteType mKind{};
    ClipboardReference mClipboard;
    CutCopyPasteWait mWait;
    static inline double sClipboardDelay = 0.2;
};

// Cut, Copy or Paste: presses the front application's own shortcut (the one modifier mapping
// makes Command-X, -C, -V its Ctrl+X, Ctrl+C, Ctrl+V) and waits until the system clipboard has
// taken the result: a paste for the Clipboard delay, a cut or copy until the clipboard changes
// (counting the changes the clipboard history ignores) and half the delay more. A cut or copy
// that changes nothing, such as a copy with nothing selected, ends by the action's time-out.
#pragma once

#include "Actions/Clipboard/ACutCopyPasteType.h"
#include "Actions/Framework/HActionOf.h"

class ACutCopyPaste : public HActionOf<ACutCopyPaste, HActionType::CutCopyPaste>
{
public:
    ACutCopyPaste() { TakeFieldDefaults(); }
    // The catalogue builds its Cut, Copy and Paste entries with this.
    explicit ACutCopyPaste(ACutCopyPasteType kind)
    {
        TakeFieldDefaults();
        mKind = kind;
    }
    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    float DoAction() override;
    bool IsActionCompleted() override;

    ACutCopyPasteType GetKind() const { return mKind; }
    void SetKind(ACutCopyPasteType kind) { mKind = kind; }
    CutCopyPasteWait::State GetWaitState() const { return mWait.GetState(); }

    // The Clipboard delay that every action of the class waits, taken from the execution group
    // of the one that started last.
    static double ClassClipboardDelay() { return sClipboardDelay; }

private:
    friend HActionOf;
    static const PlistFields<ACutCopyPaste>& Fields();
    void CopyOtherMembers(const ACutCopyPaste& from) { mWait = from.mWait; }

    ACutCopyPasteType mKind{};
    CutCopyPasteWait mWait;
    static inline double sClipboardDelay = 0.2;
};

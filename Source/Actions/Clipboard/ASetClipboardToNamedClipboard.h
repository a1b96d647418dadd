// An older action that copied the named clipboard onto the system clipboard. It is only loaded: once read, a Copy Clipboard action
// with the same effect takes its place.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ClipboardReference.h"
#include "XCAF/XPlistFields.h"

class ASetClipboardToNamedClipboard : public HActionOf<ASetClipboardToNamedClipboard, HActionType::SetClipboardToNamedClipboard>
{
public:
    ASetClipboardToNamedClipboard();

    HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary) override;
    float DoAction() override;

    void SetClipboard(const ClipboardReference& clipboard) { mClipboard = clipboard; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetClipboardToNamedClipboard& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ASetClipboardToNamedClipboard>& Fields();

    ClipboardReference mClipboard;
};

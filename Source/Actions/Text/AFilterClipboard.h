// The older filter of a clipboard, kept only to load old macro files: once loaded it becomes
// the Filter action on that clipboard. Its filter defaults to RemoveStyles.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "Actions/Text/AFilter.h"
#include "MFramework/ClipboardTarget.h"

class AFilterClipboard : public HActionOf<AFilterClipboard, HActionType::FilterClipboard>
{
public:
    AFilterClipboard() { TakeFieldDefaults(); }

    float DoAction() override { return 0; }
    HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary) override;

private:
    friend HActionOf;
    static const PlistFields<AFilterClipboard>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AFilterClipboard& from) { mTarget = from.mTarget; }

    FilterText::Action mFilter{};
    ClipboardTarget mTarget;
};

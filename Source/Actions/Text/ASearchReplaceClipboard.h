// The older Search and Replace on a clipboard, kept only to load old macro files: once
// loaded it becomes the Search and Replace action on that clipboard, replacing every occurrence.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Text/ASearchReplace.h"
#include "MFramework/ClipboardTarget.h"

class ASearchReplaceClipboard : public HActionOf<ASearchReplaceClipboard, HActionType::SearchReplaceClipboard>
{
public:
    ASearchReplaceClipboard() { TakeFieldDefaults(); }

    float DoAction() override { return 0; }
    HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary) override;

private:
    friend HActionOf;
    static const PlistFields<ASearchReplaceClipboard>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASearchReplaceClipboard& from) { mTarget = from.mTarget; }

    SearchReplaceActionType mSearchType{};
    QString mSearch;
    QString mReplace;
    ClipboardTarget mTarget;
};

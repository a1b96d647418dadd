// The older regular-expression search of a clipboard, kept only to load old macro files: once
// loaded it becomes the Search using Regular Expression action on that clipboard.
#pragma once

#include <QString>
#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Text/ASearchRegEx.h"
#include "MFramework/ClipboardTarget.h"

class ASearchClipboard : public HActionOf<ASearchClipboard, HActionType::SearchClipboard>
{
public:
    ASearchClipboard() { TakeFieldDefaults(); }

    float DoAction() override { return 0; }
    HBaseAction* CleanActionAfterInitialization(const QVariantMap& dictionary) override;

private:
    friend HActionOf;
    static const PlistFields<ASearchClipboard>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASearchClipboard& from)
    {
        mCaptures = from.mCaptures;
        mTarget = from.mTarget;
    }

    SearchVariableActionType mSearchType{};
    QString mSearch;
    QStringList mCaptures{QString("")};
    ClipboardTarget mTarget;
};

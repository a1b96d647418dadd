// Set Clipboard to File Reference: puts a reference to an existing file or folder on a
// clipboard, the way a file manager copies a file.
#pragma once

#include "Actions/Framework/HActionOf.h"
#include "MFramework/ClipboardTarget.h"
#include "XCAF/XPlistFields.h"

class ASetClipboardToFileReference
    : public HActionOf<ASetClipboardToFileReference, HActionType::SetClipboardToFileReference>
{
public:
    ASetClipboardToFileReference();

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    const ClipboardTarget& GetTarget() const { return mTarget; }
    void SetTarget(const ClipboardTarget& target) { mTarget = target; }
    const QString& GetPath() const { return mPath; }
    void SetPath(const QString& path) { mPath = path; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetClipboardToFileReference& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ASetClipboardToFileReference>& Fields();

    ClipboardTarget mTarget;
    QString mPath;
};

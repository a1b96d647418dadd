// Send Message to Editor: answers a request of the editor, which matches the reply to its
// request by the message UID.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ASendMessageToEditor : public HActionOf<ASendMessageToEditor, HActionType::SendMessageToEditor>
{
public:
    ASendMessageToEditor() { TakeFieldDefaults(); }
    // The editor's own: an answer the engine sends back for the request `uid`.
    ASendMessageToEditor(const QString& uid, const QString& result) : mMessageUID(uid), mMessageResult(result) {}

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // Posts QV_MessageResponse {MessageUID, MessageResult}, the texts as stored.
    float DoAction() override;

    void SetMessage(const QString& uid, const QString& result)
    {
        mMessageUID = uid;
        mMessageResult = result;
    }
    const QString& GetMessageUID() const { return mMessageUID; }
    void SetMessageUID(const QString& uid) { mMessageUID = uid; }
    // The reply the action sends carries the UID of the editor window that asked.
    void SetEditorUID(const QString& uid) override { SetMessageUID(uid); }

private:
    friend HActionOf;
    static const PlistFields<ASendMessageToEditor>& Fields();

    QString mMessageUID;
    QString mMessageResult;
};

// Send SMS: sends a text as SMS or iMessage to a chat of a given name through a messaging
// program. There is none to drive here: the texts are expanded as always, then the action
// fails with "Sending messages is not available on this system".
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XPlistFields.h"

class ASendSMS : public HActionOf<ASendSMS, HActionType::SendSMS>
{
public:
    static const QString kNotAvailable; // "Sending messages is not available on this system"

    ASendSMS() { TakeFieldDefaults(); }

    // The names of the user's chats and correspondents that the editor offers. There is no
    // Messages application here: the names stay empty and the first call logs so once; no
    // script or process is started.
    static void CacheBuddies(bool force);
    static QStringList GetBuddies();

    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    const QString& GetTo() const { return mTo; }
    void SetTo(const QString& text) { mTo = text; }
    const QString& GetContent() const { return mContent; }
    void SetContent(const QString& text) { mContent = text; }
    bool GetSendiMessage() const { return mSendiMessage; }
    void SetSendiMessage(bool iMessage) { mSendiMessage = iMessage; }

private:
    friend HActionOf;
    static const PlistFields<ASendSMS>& Fields();

    QString mTo;
    QString mContent;
    bool mSendiMessage{};
};

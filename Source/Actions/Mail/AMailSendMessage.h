// Mail Send Message: opens the user's mail composer with a new message filled from the
// action's recipients, subject, content and attachment (through Platform::ComposeMail). The
// composer always opens: sending without it, and replying to, forwarding or redirecting other
// messages (which needs another program's selected mail), are not available here and are logged.
#pragma once

#include <cstdint>

#include <QString>
#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "Platform/MailComposer.h"
#include "XCAF/XPlistFields.h"

enum class SendMailOperationType : int32_t
{
    New = 0,
    Reply,
    ReplyAll,
    Forward,
    Redirect,
};
inline constexpr const char* kSendMailOperationTypeNames[] = {"New", "Reply", "ReplyAll", "Forward", "Redirect"};
inline constexpr PlistEnum<SendMailOperationType> kSendMailOperationTypes{kSendMailOperationTypeNames,
                                                                          SendMailOperationType::New};

class AMailSendMessage : public HActionOf<AMailSendMessage, HActionType::MailSendMessage>
{
public:
    AMailSendMessage() { TakeFieldDefaults(); }

    // The sender addresses of the mail accounts that the editor offers. There are no Mail
    // accounts here: none, and the first call logs so once; nothing is started.
    static QStringList GetFroms();

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    // The message the action would hand to the composer now (tokens expanded).
    Platform::MailDraft Draft() const;

    // One recipient text split, cleaned and logged as a mail program reads it: each entry
    // "Name <address>", or the bare address when it has no name; entries without an address
    // are dropped.
    static QStringList Recipients(const QString& text);
    // The body for `content` (tokens expanded already): none for exactly "%%"; line endings as
    // LF; with an attachment, ending in exactly two line feeds.
    static std::optional<QString> Body(const QString& content, bool withAttachment);

    SendMailOperationType GetOperation() const { return mOperation; }
    void SetOperation(SendMailOperationType operation) { mOperation = operation; }
    bool GetSendNow() const { return mSendNow; }
    void SetSendNow(bool now) { mSendNow = now; }
    const QString& GetTo() const { return mTo; }
    void SetTo(const QString& text) { mTo = text; }
    const QString& GetCc() const { return mCc; }
    void SetCc(const QString& text) { mCc = text; }
    const QString& GetBcc() const { return mBcc; }
    void SetBcc(const QString& text) { mBcc = text; }
    const QString& GetSubject() const { return mSubject; }
    void SetSubject(const QString& text) { mSubject = text; }
    const QString& GetFrom() const { return mFrom; }
    void SetFrom(const QString& text) { mFrom = text; }
    const QString& GetContent() const { return mContent; }
    void SetContent(const QString& text) { mContent = text; }
    const QString& GetAttachment() const { return mAttachment; }
    void SetAttachment(const QString& text) { mAttachment = text; }
    const QString& GetSignature() const { return mSignature; }
    void SetSignature(const QString& text) { mSignature = text; }

private:
    friend HActionOf;
    static const PlistFields<AMailSendMessage>& Fields();

    SendMailOperationType mOperation{};
    bool mSendNow{};
    QString mTo;
    QString mCc;
    QString mBcc;
    QString mSubject;
    // A mail program's sender account; a composer started through a mailto URL has no say in it.
    QString mFrom;
    QString mContent;
    QString mAttachment;
    // Kept and saved only: what a signature should do is not settled.
    QString mSignature;
};

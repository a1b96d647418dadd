// Send Message to Editor: answers a request of the editor, which matches the reply to its
// request by the message UID.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"

class ASendMessageToEditor : public HBaseAction
{
public:
    ASendMessageToEditor() = default;
    ASendMessageToEditor(const ASendMessageToEditor& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::SendMessageToEditor; }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // Posts QV_MessageResponse {MessageUID, MessageResult}, the texts as stored.
    float DoAction() override;

    void SetMessage(const QString& uid, const QString& result)
    {
        mMessageUID = uid;
        mMessageResult = result;
    }

private:
    QString mMessageUID = QStringLiteral("");
    QString mMessageResult = QStringLiteral("");
};

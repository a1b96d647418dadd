// Log: writes its token-expanded text to the engine log, password variables concealed.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"

class ALog : public HBaseAction
{
public:
    ALog() = default;
    ALog(const ALog& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException without a string Text.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Log; }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }

private:
    QString mText = QStringLiteral("Message");
};

// Throw: always fails, with a message of the user's choosing, so a macro can raise a failure
// that an enclosing Try/Catch catches (or that cancels the macro).
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"

class AThrow : public HBaseAction
{
public:
    AThrow() = default;
    AThrow(const AThrow& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when the text is missing.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Throw; }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // Fails with the expanded text. Password variables are concealed in it: the text is
    // logged and may be shown in a notification.
    float DoAction() override;

    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }

private:
    QString mText = QStringLiteral("%ActionResult%");
};

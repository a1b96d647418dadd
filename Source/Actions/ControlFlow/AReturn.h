// Return: ends a subroutine and hands its expanded text to the Execute Subroutine that called
// it; outside a subroutine it ends the macro.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"

class AReturn : public HBaseAction
{
public:
    AReturn() = default;
    AReturn(const AReturn& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when the text is missing.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Return; }
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }

private:
    QString mText = QStringLiteral("Result");
};

// Comment: does nothing; a title and styled text for whoever reads the macro.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "Utility/Text/QVStyledText.h"

class AComment : public HBaseAction
{
public:
    AComment();
    AComment(const AComment& other) = default;

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    // Throws XException when neither the styled text nor a legacy plain text can be read.
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::Comment; }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override { return 0; }

    const QString& GetTitle() const { return mTitle; }
    void SetTitle(const QString& title) { mTitle = title; }
    const QVStyledText& GetStyledText() const { return mStyledText; }
    void SetStyledText(const QVStyledText& text) { mStyledText = text; }

private:
    QString mTitle;
    QVStyledText mStyledText;
};

// Set Variables to JSON: spreads the top-level entries of a JSON object or array into variables
// whose names share a prefix.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetVariablesToJSON : public HBaseAction, public VariableTransformationAction
{
public:
    ASetVariablesToJSON() = default;
    ASetVariablesToJSON(const ASetVariablesToJSON& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::SetVariablesToJSON; }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    bool ActionCanFail() const override { return true; }
    bool DefaultStopOnFailure() const override { return true; }

    float DoAction() override;

    // The JSON text with its tokens expanded in the processing mode.
    QString GetTransformationResult(float* credit, QString* message) const;

    void SetPrefix(const QString& prefix);
    const QString& GetPrefix() const { return mPrefix; }
    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    void SetOutputFormat(QVJSON::OutputFormat format) { mOutputFormat = format; }
    void SetReplaceAllKeys(bool replace) { mReplaceAllKeys = replace; }

private:
    static const PlistFields<ASetVariablesToJSON>& Fields();

    QString mPrefix = QStringLiteral("JSON");
    QString mText;
    TokenTextProcessingModeType mProcessingMode = kNormal;
    QVJSON::OutputFormat mOutputFormat = QVJSON::kCompact;
    bool mReplaceAllKeys = false;
};

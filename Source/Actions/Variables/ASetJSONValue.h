// Set JSON Value: sets, or with "%Delete%" removes, one value inside the JSON a variable holds,
// addressed by a JSON path that starts with the variable's name.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetJSONValue : public HBaseAction, public VariableTransformationAction
{
public:
    ASetJSONValue() = default;
    ASetJSONValue(const ASetJSONValue& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::SetJSONValue; }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    bool ActionCanFail() const override { return true; }
    bool DefaultStopOnFailure() const override { return true; }

    float DoAction() override;

    QString GetTransformationResult(float* credit, QString* message) const;

    void SetTarget(const QString& target);
    const QString& GetTarget() const { return mTarget; }
    void SetText(const QString& text) { mText = text; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    void SetOutputFormat(QVJSON::OutputFormat format) { mOutputFormat = format; }

private:
    static const PlistFields<ASetJSONValue>& Fields();

    QString mTarget = QStringLiteral("VariableName.field{field}[1]");
    QString mText;
    TokenTextProcessingModeType mProcessingMode = kNormal;
    QVJSON::OutputFormat mOutputFormat = QVJSON::kCompact;
};

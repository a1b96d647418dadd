// Set JSON Value: sets, or with "%Delete%" removes, one value inside the JSON a variable holds,
// addressed by a JSON path that starts with the variable's name.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetJSONValue : public HActionOf<ASetJSONValue, HActionType::SetJSONValue>,
                      public VariableTransformationAction
{
public:
    ASetJSONValue() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    QString GetTransformationResult(float* credit, QString* message) const;

    void SetTarget(const QString& target);
    const QString& GetTarget() const { return mTarget; }
    const QString& GetText() const { return mText; }
    QVJSON::OutputFormat GetOutputFormat() const { return mOutputFormat; }
    void SetText(const QString& text) { mText = text; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    void SetOutputFormat(QVJSON::OutputFormat format) { mOutputFormat = format; }

private:
    friend HActionOf;
    static const PlistFields<ASetJSONValue>& Fields();

    QString mTarget;
    QString mText;
    TokenTextProcessingModeType mProcessingMode{};
    QVJSON::OutputFormat mOutputFormat{};
};

// Set Variables to JSON: spreads the top-level entries of a JSON object or array into variables
// whose names share a prefix.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetVariablesToJSON : public HActionOf<ASetVariablesToJSON, HActionType::SetVariablesToJSON>,
                            public VariableTransformationAction
{
public:
    ASetVariablesToJSON() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    // The JSON text with its tokens expanded in the processing mode.
    QString GetTransformationResult(float* credit, QString* message) const;

    void SetPrefix(const QString& prefix);
    const QString& GetPrefix() const { return mPrefix; }
    const QString& GetText() const { return mText; }
    QVJSON::OutputFormat GetOutputFormat() const { return mOutputFormat; }
    bool GetReplaceAllKeys() const { return mReplaceAllKeys; }
    void SetText(const QString& text) { mText = text; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    void SetOutputFormat(QVJSON::OutputFormat format) { mOutputFormat = format; }
    void SetReplaceAllKeys(bool replace) { mReplaceAllKeys = replace; }

private:
    friend HActionOf;
    static const PlistFields<ASetVariablesToJSON>& Fields();

    QString mPrefix;
    QString mText;
    TokenTextProcessingModeType mProcessingMode{};
    QVJSON::OutputFormat mOutputFormat{};
    bool mReplaceAllKeys{};
};

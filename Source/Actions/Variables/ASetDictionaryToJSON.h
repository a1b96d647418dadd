// Set Dictionary to JSON: stores the top-level entries of a JSON object or array as the keys of
// a persistent dictionary, replacing what it held unless told to merge.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetDictionaryToJSON : public HActionOf<ASetDictionaryToJSON, HActionType::SetDictionaryToJSON>,
                             public VariableTransformationAction
{
public:
    ASetDictionaryToJSON() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    QString GetTransformationResult(float* credit, QString* message) const;

    const QString& GetDictionary() const { return mDictionary; }
    const QString& GetText() const { return mText; }
    QVJSON::OutputFormat GetOutputFormat() const { return mOutputFormat; }
    bool GetReplaceAllKeys() const { return mReplaceAllKeys; }
    void SetDictionary(const QString& dictionary) { mDictionary = dictionary; }
    void SetText(const QString& text) { mText = text; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    void SetOutputFormat(QVJSON::OutputFormat format) { mOutputFormat = format; }
    void SetReplaceAllKeys(bool replace) { mReplaceAllKeys = replace; }

private:
    friend HActionOf;
    static const PlistFields<ASetDictionaryToJSON>& Fields();

    QString mDictionary;
    QString mText;
    TokenTextProcessingModeType mProcessingMode{};
    QVJSON::OutputFormat mOutputFormat{};
    bool mReplaceAllKeys{};
};

// Set Dictionary to JSON: stores the top-level entries of a JSON object or array as the keys of
// a persistent dictionary, replacing what it held unless told to merge.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Utility/Tokens/QVJSON.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetDictionaryToJSON : public HBaseAction, public VariableTransformationAction
{
public:
    ASetDictionaryToJSON() = default;
    ASetDictionaryToJSON(const ASetDictionaryToJSON& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::SetDictionaryToJSON; }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    bool ActionCanFail() const override { return true; }
    bool DefaultStopOnFailure() const override { return true; }

    float DoAction() override;

    QString GetTransformationResult(float* credit, QString* message) const;

    const QString& GetDictionary() const { return mDictionary; }
    void SetDictionary(const QString& dictionary) { mDictionary = dictionary; }
    void SetText(const QString& text) { mText = text; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    void SetOutputFormat(QVJSON::OutputFormat format) { mOutputFormat = format; }
    void SetReplaceAllKeys(bool replace) { mReplaceAllKeys = replace; }

private:
    static const PlistFields<ASetDictionaryToJSON>& Fields();

    QString mDictionary = QStringLiteral("DictionaryName");
    QString mText;
    TokenTextProcessingModeType mProcessingMode = kNormal;
    QVJSON::OutputFormat mOutputFormat = QVJSON::kCompact;
    bool mReplaceAllKeys = true;
};

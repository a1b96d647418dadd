// Set Dictionary Value: sets one key of a persistent dictionary; an empty value deletes the key.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HBaseAction.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetDictionaryValue : public HBaseAction
{
public:
    ASetDictionaryValue() = default;
    ASetDictionaryValue(const ASetDictionaryValue& other);

    using HBaseAction::SaveToDictionary;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    std::unique_ptr<HBaseAction> Clone() const override;
    HActionType GetActionType() const override { return HActionType::SetDictionaryValue; }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    bool ActionCanFail() const override { return true; }
    bool DefaultStopOnFailure() const override { return true; }

    // The write is queued on the dictionaries' queue and lands after the action returns.
    float DoAction() override;

    void SetDictionary(const QString& dictionary) { mDictionary = dictionary; }
    void SetKey(const QString& key) { mKey = key; }
    void SetValue(const QString& value) { mValue = value; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }

private:
    static const PlistFields<ASetDictionaryValue>& Fields();

    QString mDictionary = QStringLiteral("DictionaryName");
    QString mKey = QStringLiteral("Key");
    QString mValue = QStringLiteral("Value");
    TokenTextProcessingModeType mProcessingMode = kNormal;
};

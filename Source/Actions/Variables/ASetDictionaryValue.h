// Set Dictionary Value: sets one key of a persistent dictionary; an empty value deletes the key.
#pragma once

#include <memory>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class ASetDictionaryValue : public HActionOf<ASetDictionaryValue, HActionType::SetDictionaryValue>
{
public:
    ASetDictionaryValue() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    // The write is queued on the dictionaries' queue and lands after the action returns.
    float DoAction() override;

    void SetDictionary(const QString& dictionary) { mDictionary = dictionary; }
    void SetKey(const QString& key) { mKey = key; }
    void SetValue(const QString& value) { mValue = value; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }
    const QString& GetDictionary() const { return mDictionary; }
    const QString& GetKey() const { return mKey; }
    const QString& GetValue() const { return mValue; }

private:
    friend HActionOf;
    static const PlistFields<ASetDictionaryValue>& Fields();

    QString mDictionary;
    QString mKey;
    QString mValue;
    TokenTextProcessingModeType mProcessingMode{};
};

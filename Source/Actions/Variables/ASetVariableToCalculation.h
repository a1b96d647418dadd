// Set Variable to Calculation: evaluates a calculation and stores the number, optionally
// formatted with a number pattern ("0.00").
#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Actions/Sources/VariableContainer.h"
#include "Utility/Tokens/CalculationEngine.h"
#include "XCAF/XPlistFields.h"

class ASetVariableToCalculation
    : public HActionOf<ASetVariableToCalculation, HActionType::SetVariableToCalculation>,
      public VariableTransformationAction
{
public:
    ASetVariableToCalculation();

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    float DoAction() override;

    // The text that would be stored; none, with `message` saying why, when the calculation or
    // the pattern gives nothing. `error` receives the calculation's error for the editor.
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit,
                                                   QString* message) const;
    // The variable name with its tokens expanded.
    std::optional<QString> GetVariable() const;

    void SetVariableText(const QString& name);
    QString GetVariableText() const { return mVariable.GetName(); }
    const QString& GetCalculation() const { return mCalculation; }
    void SetCalculation(const QString& calculation) { mCalculation = calculation; }
    bool GetUseFormat() const { return mUseFormat; }
    void SetUseFormat(bool use) { mUseFormat = use; }
    const QString& GetFormat() const { return mFormat; }
    void SetFormat(const QString& format) { mFormat = format; }

    // `value` formatted by the number pattern for the user's locale; none when the pattern is
    // not one.
    static std::optional<QString> FormatNumber(double value, const QString& pattern);

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetVariableToCalculation& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ASetVariableToCalculation>& Fields();

    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mCalculation;
    bool mUseFormat{};
    QString mFormat;
};

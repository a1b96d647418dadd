// Set Variable to Text: stores token-expanded text in a variable, or puts it before or after the
// variable's value. The target may address one element of a variable holding a delimited list:
// "Name[index]" with an optional separator after the bracket ("Name[2];"), counting from 1, or
// from the end when negative.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Actions/Sources/VariableContainer.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

enum SetVariableToTextWhereType : int32_t
{
    kSetVariableToTextPrepend = 0,
    kSetVariableToTextSet = 1,
    kSetVariableToTextAppend = 2,
};
inline constexpr const char* kSetVariableToTextWhereTypeNames[] = {"Prepend", "Set", "Append"};
inline constexpr PlistEnum<SetVariableToTextWhereType> kSetVariableToTextWhereTypes{
    kSetVariableToTextWhereTypeNames, kSetVariableToTextSet};

class ASetVariableToText : public HActionOf<ASetVariableToText, HActionType::SetVariableToText>,
                           public VariableTransformationAction
{
public:
    // What a target name resolves to: the variable, and for an element its index (from 1,
    // negative from the end; 0 for the whole variable) and separator.
    struct Target
    {
        std::optional<QString> name;
        int64_t index = 0;
        QString separator;
    };
    // The variable, element and separator the name as entered addresses now; no name when it
    // does not resolve.
    static Target ParseVariable(const QString& entered);
    // Editor: whether the name addresses a variable now, and whether it may once its tokens
    // expand or its index is filled in; the variable fields colour a name by the two.
    static bool IsValidVariable(const QString& name);
    static bool PossiblyValidVariable(const QString& name);

    ASetVariableToText();

    QString InternalGetActionDescriptionString() const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    QString GetNewActionTitle() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    // Only a name with tokens or an index can fail to resolve.
    bool CanFailWithSettings() const override;

    float DoAction() override;

    // The value the action would store now, password variables concealed; `message` is cleared.
    QString GetTransformationResult(float* credit, QString* message) const;
    // The editor's preview: the same value, never an error.
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit,
                                                   QString* message) const override;
    // None: the target may be one element, which is no variable of its own.
    std::optional<QString> GetVariable() const override { return std::nullopt; }
    // The target's value as the editor shows it; "⁇" when the name does not resolve.
    QString GetVariableValue() const override;

    void SetVariableText(const QString& name);
    QString GetVariableText() const { return mVariable.GetName(); }
    const QString& GetText() const { return mText; }
    void SetText(const QString& text) { mText = text; }
    SetVariableToTextWhereType GetWhere() const { return mWhere; }
    void SetWhere(SetVariableToTextWhereType where) { mWhere = where; }
    TokenTextProcessingModeType GetProcessingMode() const { return mProcessingMode; }
    void SetProcessingMode(TokenTextProcessingModeType mode) { mProcessingMode = mode; }

private:
    friend HActionOf;
    void CopyOtherMembers(const ASetVariableToText& from);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    static const PlistFields<ASetVariableToText>& Fields();
    // The result from the target's real value, or from its shown value with `conceal`.
    QString Result(const Target& target, ConcealPasswords conceal, float* credit) const;

    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mText;
    TokenTextProcessingModeType mProcessingMode{};
    SetVariableToTextWhereType mWhere{};
};

// Set Mail Status: sets the flag colour, flagged, read or junk status of the messages selected
// in a mail program. The value is checked as the action always checks it; the setting itself
// needs another program's selected mail, which cannot be asked here, so a valid value fails
// with "Set Mail Status failed, mail is not available on this system".
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Utility/Tokens/CalculationEngine.h"
#include "XCAF/XPlistFields.h"

enum class MailCommand : int32_t
{
    FlagIndex = 0,
    Flagged,
    Read,
    Junk,
};
inline constexpr const char* kMailCommandNames[] = {"FlagIndex", "Flagged", "Read", "Junk"};
inline constexpr PlistEnum<MailCommand> kMailCommands{kMailCommandNames, MailCommand::Flagged};
// The calculation function that reads each status, in command order.
inline constexpr const char* kMailCommandFunctions[] = {"MAILFLAG()", "MAILFLAGGED()", "MAILREADSTATUS()",
                                                        "MAILJUNKSTATUS()"};

class ASetMailStatus : public HActionOf<ASetMailStatus, HActionType::SetMailStatus>,
                       public VariableTransformationAction
{
public:
    static const QString kNotAvailable; // "Set Mail Status failed, mail is not available on this system"

    ASetMailStatus() { TakeFieldDefaults(); }

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    float DoAction() override;

    QString GetVariableValue() const override;
    // The status the value sets: its decimal text (numeric) or its localized name; none, with
    // `message` saying why, when the value is no valid status for the command. `credit` is
    // always 5.
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit, QString* message,
                                                   bool numeric) const;
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit, QString* message) const
    {
        return GetTransformationResult(error, credit, message, false);
    }
    // The localized name of a status of the command; none outside 0 to its maximum.
    std::optional<QString> ValueNameForIndex(int64_t index) const;
    // 7 for FlagIndex, 1 for the others.
    int64_t MaximumValue() const { return mCommand == MailCommand::FlagIndex ? 7 : 1; }

    // Whether the value is a plain decimal number (no sign, space or leading zero) that is a
    // status of the command; `value` gets the number, or -99 when the text is none.
    bool IsSimpleValue(int64_t& value) const;
    MailCommand GetCommand() const { return mCommand; }
    void SetCommand(MailCommand command) { mCommand = command; }
    const QString& GetValue() const { return mValue; }
    void SetValue(const QString& value) { mValue = value; }

private:
    friend HActionOf;
    static const PlistFields<ASetMailStatus>& Fields();
    void CopyOtherMembers(const ASetMailStatus& from) { mCommand = from.mCommand; }
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);

    MailCommand mCommand = MailCommand::Flagged;
    QString mValue;
};

// Set Checkbox: checks or unchecks one check box of the front page by a calculated value.
#pragma once

#include "Actions/Web/SafariFieldWriter.h"

class ASetSafariCheckbox : public SafariFieldWriter<ASetSafariCheckbox, HActionType::SetSafariCheckbox>
{
public:
    float DoAction() override;
    QString GetActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("hkSetSafariCheckboxFormat")), mBrowser->GetName());
    }
    QString GetNewActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("aSetSafariCheckbox_NewActionFormat")), mBrowser->GetName());
    }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QString GetVariableValue() const override;
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit,
                                                   QString* message) const override;
    void SetValue(const QString& value) { mValue = value; }

    // Whether a calculated number counts as unchecked.
    static bool IsZero(double value);

private:
    friend HActionOf;
    static const PlistFields<ASetSafariCheckbox>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASetSafariCheckbox& from);
    QString SetFailureFormat() const override { return QStringLiteral("Set %@ Checkbox failed to set %@ with error %@"); }

    QString mValue = QStringLiteral("1");
};

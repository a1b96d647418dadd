// Set Radio Button: selects the radio button of a group that has a given value.
#pragma once

#include "Actions/Web/SafariFieldWriter.h"

class ASetSafariRadio : public SafariFieldWriter<ASetSafariRadio, HActionType::SetSafariRadio>
{
public:
    float DoAction() override;
    QString GetActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("hkSetSafariRadioFormat")), mBrowser->GetName());
    }
    QString GetNewActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("aSetSafariRadio_NewActionFormat")), mBrowser->GetName());
    }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QString GetVariableValue() const override;
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit,
                                                   QString* message) const override;
    void SetValue(const QString& value) { mValue = value; }

private:
    friend HActionOf;
    static const PlistFields<ASetSafariRadio>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASetSafariRadio& from);
    QString SetFailureFormat() const override { return QStringLiteral("Set %@ Radio failed to set %@ with error %@"); }

    QString mValue;
};

// Set Field to Text: writes a text into one form element of the front page.
#pragma once

#include "Actions/Web/SafariFieldWriter.h"

class ASetSafariFieldToText : public SafariFieldWriter<ASetSafariFieldToText, HActionType::SetSafariFieldToText>
{
public:
    float DoAction() override;
    QString GetActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("hkSetSafariFieldToTextFormat")), mBrowser->GetName());
    }
    QString GetNewActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("aSetSafariFieldToText_NewActionFormat")), mBrowser->GetName());
    }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    QString GetVariableValue() const override;
    std::optional<QString> GetTransformationResult(CalculateError* error, float* credit,
                                                   QString* message) const override;
    void SetText(const QString& text) { mText = text; }
    const QString& GetText() const { return mText; }

private:
    friend HActionOf;
    static const PlistFields<ASetSafariFieldToText>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASetSafariFieldToText& from);
    QString SetFailureFormat() const override { return QStringLiteral("Set %@ Field failed to set %@ with error %@"); }

    QString mText;
};

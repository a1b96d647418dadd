// Set Variable to Field: reads one form element of the front page into a variable, blocking
// for at most TokenTimeout.
#pragma once

#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Actions/Sources/VariableContainer.h"
#include "Actions/Sources/WebBrowserInterface.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/CalculationEngine.h"

class ASetVariableToSafariField : public HActionOf<ASetVariableToSafariField, HActionType::SetVariableToSafariField>,
                                  public VariableTransformationAction
{
public:
    ASetVariableToSafariField() = default;
    explicit ASetVariableToSafariField(WebBrowserInterface* browser) : mBrowser(browser) {}

    float DoAction() override;
    XIcon GetActionDescriptionXIcon() const override { return mBrowser->GetXIcon(); }
    QString GetActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("hkSetVariableToSafariFieldFormat")), mBrowser->GetName());
    }
    QString GetNewActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("aSetVariableToSafariField_NewActionFormat")), mBrowser->GetName());
    }
    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    virtual WebBrowserInterface* GetWebBrowserInterface() const { return mBrowser; }
    virtual void SetWebBrowserInterface(WebBrowserInterface* browser) { mBrowser = browser; }
    virtual QString GetWebBrowserName() const { return mBrowser->GetName(); }
    virtual std::optional<QString> GetVariable() const;
    virtual void SetVariableText(const QString& name);
    virtual QString GetVariableText() const { return mVariable.GetName(); }
    virtual std::optional<QString> GetTransformationResult(CalculateError* error, float* credit, QString* message) const;
    void SetField(const QString& field);
    void UpdateToDefaultValues(bool forNewAction) override;

private:
    friend HActionOf;
    static const PlistFields<ASetVariableToSafariField>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASetVariableToSafariField& from);

    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mField = QStringLiteral("document.forms[0][0]");
    WebBrowserInterface* mBrowser = WebBrowserInterface::Safari();
};

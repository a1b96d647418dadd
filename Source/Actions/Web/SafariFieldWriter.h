// What the three form-field writers share: a field reference, the browser, and the page
// script's reply on a token that IsActionCompleted polls.
#pragma once

#include <optional>

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/VariableTransformationAction.h"
#include "Actions/Sources/WebBrowserInterface.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Platform/QVFormat.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "Utility/Tokens/CalculationEngine.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

template <typename C, HActionType Type>
class SafariFieldWriter : public HActionOf<C, Type>, public VariableTransformationAction
{
public:
    ~SafariFieldWriter() override { mToken.AbandonToken(); }

    virtual WebBrowserInterface* GetWebBrowserInterface() const { return mBrowser; }
    virtual void SetWebBrowserInterface(WebBrowserInterface* browser) { mBrowser = browser; }
    virtual QString GetWebBrowserName() const { return mBrowser->GetName(); }
    // They set no variable.
    virtual std::optional<QString> GetVariable() const { return std::nullopt; }
    virtual std::optional<QString> GetTransformationResult(CalculateError* error, float* credit,
                                                           QString* message) const = 0;
    void SetField(const QString& field) { mField = field; }

    bool IsActionCompleted() override
    {
        const QVariant reply = mToken.IsFinished();
        if (!reply.isValid())
            return false;
        if (const std::optional<QString> error = mToken.GetError())
            this->ThisActionFailed(QVFormat(SetFailureFormat(), GetWebBrowserName(), mField, *error));
        else if (reply.typeId() != QMetaType::QString)
            this->ThisActionFailed(QStringLiteral("No result returned"));
        else if (reply.toString() != QLatin1String("GOOD"))
        {
            XErrorHandler::LogFormatted(
                "display", QVFormat(QStringLiteral("Web Browser Control action returned “%@”"), reply.toString()));
            this->ThisActionFailed(QVFormat(QStringLiteral("Invalid result “%@”"), reply.toString()));
        }
        return true;
    }
    void ActionAborted() override { mToken.AbandonToken(); }
    XIcon GetActionDescriptionXIcon() const override { return mBrowser->GetXIcon(); }

protected:
    virtual QString SetFailureFormat() const = 0;

    unsigned long long StartToken()
    {
        mToken.AbandonToken();
        mToken = ThreadDataHolder();
        return mToken.Start();
    }
    QString ExpandedField(float* credit) const { return TokenText::GetResult(mField, {.timeSaved = credit}); }

    void SaveFieldAndBrowser(QVariantMap& dictionary, const QString& valueKey, const QString& value,
                             bool valueFirst) const
    {
        if (valueFirst)
            dictionary.insert(valueKey, value);
        dictionary.insert(QStringLiteral("Field"), mField);
        if (!valueFirst)
            dictionary.insert(valueKey, value);
        mBrowser->SaveToDictionary(dictionary);
    }
    void LoadFieldAndBrowser(const QVariantMap& dictionary)
    {
        mField = PlistString(dictionary.value(QStringLiteral("Field"))).value_or(QStringLiteral("document.forms[0][0]"));
        mBrowser = WebBrowserInterface::InitializeFromDictionary(dictionary);
    }
    void CopyFieldAndBrowser(const SafariFieldWriter& from)
    {
        mField = from.mField;
        mBrowser = from.mBrowser;
    }

    QString mField = QStringLiteral("document.forms[0][0]");
    ThreadDataHolder mToken;
    WebBrowserInterface* mBrowser = WebBrowserInterface::Safari();
};

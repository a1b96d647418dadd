// Execute JavaScript in a browser: the user's script, wrapped in the variables prelude, is
// evaluated in the front page over DevTools in place of a child process, and its value is
// shown, stored or typed as a script action's result.
#pragma once

#include "Actions/Scripts/AExecuteBaseScript.h"
#include "Actions/Sources/WebBrowserInterface.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Scheduling/ThreadDataHolder.h"

class AExecuteJavaScript : public AExecuteScriptOf<AExecuteJavaScript, HActionType::ExecuteJavaScript>
{
public:
    AExecuteJavaScript();
    // The catalogue's script for `browser`; its result is ignored.
    explicit AExecuteJavaScript(WebBrowserInterface* browser);
    AExecuteJavaScript(const AExecuteJavaScript& other);
    ~AExecuteJavaScript() override;

    float DoAction() override;
    XIcon GetActionDescriptionXIcon() const override { return mBrowser->GetXIcon(); }
    QString GetActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("hkExecuteJavaScriptFormat")), mBrowser->GetName());
    }
    QString GetNewActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("aExecuteJavaScript_NewActionFormat")), mBrowser->GetName());
    }
    bool IsActionCompleted() override;
    void ActionAborted() override;
    void SaveToDictionary(QVariantMap& dictionary) const override;
    void InitializeFromDictionary(const QVariantMap& dictionary) override;
    using HBaseAction::SaveToDictionary;
    QString GetScriptTypeName() const override;

    QString ShellCommandForTempScriptHolder(const TempScriptHolder& holder) const override;
    const char* ScriptTypeNameKey() const override { return "qvExecuteJavaScriptType"; }
    bool StripTrailingLineFeed() const override { return true; }
    bool HasUseModernSyntax() const override { return true; }

    virtual WebBrowserInterface* GetWebBrowserInterface() const { return mBrowser; }
    virtual void SetWebBrowserInterface(WebBrowserInterface* browser) { mBrowser = browser; }

    // The script as the page receives it: wrapped in the variables prelude.
    std::optional<QString> PageScript();

private:
    WebBrowserInterface* mBrowser = WebBrowserInterface::Safari();
    ThreadDataHolder mToken;
};

// Web browser control: opens windows and tabs, moves between tabs, goes to a URL, sets the
// title, clicks a link, submits or resets a form, focuses or selects a field, or waits until
// the page has finished loading. Each command starts on the browser queue and answers on a
// token that IsActionCompleted polls.
#pragma once

#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/WebBrowserInterface.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "Utility/Tokens/TokenText.h"

enum SafariCommand : int32_t
{
    kSafariCommandNewWindow = 0,
    kSafariCommandNewTab,
    kSafariCommandNextTab,
    kSafariCommandPreviousTab,
    kSafariCommandSelectTab,
    kSafariCommandSetTitle,
    kSafariCommandWaitForComplete,
    kSafariCommandSetDocumentURL,
    kSafariCommandClickLink,
    kSafariCommandSubmitForm,
    kSafariCommandResetForm,
    kSafariCommandFocusField,
    kSafariCommandSelectField,
};

class ASafariControl : public HActionOf<ASafariControl, HActionType::SafariControl>
{
public:
    ASafariControl() = default;
    // The catalogue's action for `command` driving `browser`, with the command's sample argument.
    ASafariControl(WebBrowserInterface* browser, SafariCommand command);
    ~ASafariControl() override;

    float DoAction() override;
    XIcon GetActionDescriptionXIcon() const override { return mBrowser->GetXIcon(); }
    QString GetActionTitle() const override
    {
        return QVFormat(qvr::localized(QStringLiteral("hkSafariControlFormat")), mBrowser->GetName());
    }
    QString GetNewActionTitle() const override
    {
        return QVFormat(qvr::localized(QString::fromLatin1(NewActionTitleKey())), mBrowser->GetName(), QString());
    }
    const char* NewActionTitleKey() const;
    bool IsActionCompleted() override;
    void ActionAborted() override;
    bool HasTimeOutWithSettings() const override;
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    virtual WebBrowserInterface* GetWebBrowserInterface() const { return mBrowser; }
    virtual void SetWebBrowserInterface(WebBrowserInterface* browser) { mBrowser = browser; }
    virtual QString GetWebBrowserName() const { return mBrowser->GetName(); }

    SafariCommand GetCommand() const { return mCommand; }
    void SetCommand(SafariCommand command) { mCommand = command; }
    void SetArgument(const QString& argument) { mArgument = argument; }
    const QString& GetArgument() const { return mArgument; }

private:
    friend HActionOf;
    static const PlistFields<ASafariControl>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const ASafariControl& from);

    SafariCommand mCommand = kSafariCommandNewTab;
    QString mArgument;
    TokenTextProcessingModeType mProcessingMode = kNormal;
    double mCompleteSince = 0;
    double mLastPoll = 0;
    double mWait = 0;
    double mMinimumDelay = 0;
    double mStart = 0;
    ThreadDataHolder mToken;
    WebBrowserInterface* mBrowser = WebBrowserInterface::Safari();
};

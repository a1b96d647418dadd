// The browser operations of the web actions and the JavaScript callers (the variables prelude
// serves the automation interpreter, browser pages, custom prompts and the script condition), tokens and calculations, built on one browser
// interface: blocking reads (values, at most TokenTimeout) and changes that answer on a token.
// Everything that touches a page is JavaScript made from fixed templates; the caller's texts
// reach a page only as JavaScript string literals (an XPath, a title, a value), except a field
// reference that is not an XPath, which is the user's own JavaScript expression.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "Actions/Sources/WebBrowserInterface.h"

// One entry of the editor's menus of links, forms and fields.
struct WebBrowserActionMenuItems
{
    QString xpath;
    QString rawtype;
    QString rawvalue;
    QString name;
    bool selected = false;

    bool operator==(const WebBrowserActionMenuItems& other) const = default;
    // By name, then xpath, type and value (the locale's standard order), then unselected first.
    bool compare(const WebBrowserActionMenuItems& other) const;
    QString description() const;
};

class WebBrowserAction
{
public:
    explicit WebBrowserAction(const WebBrowserInterface* browser) : mBrowser(browser) {}
    virtual ~WebBrowserAction() = default;

    virtual QString DoJavaScript(const QString& source, DoJavascriptNotRunning notRunning);
    virtual QString DoJavaScript(const QString& templateText, const QString& text, DoJavascriptNotRunning notRunning);
    // `format`'s one "%d" filled with the number.
    virtual QString DoJavaScript(const QString& format, int32_t number, DoJavascriptNotRunning notRunning);
    virtual void NewWindow(unsigned long long token, const QString& url);
    virtual void NewTab(unsigned long long token, const QString& url);
    virtual void SetDocumentURL(unsigned long long token, const QString& url);
    virtual QString DocumentURL();
    virtual bool IsRunning();
    virtual void NextTab(unsigned long long token);
    virtual void PreviousTab(unsigned long long token);
    virtual void SelectTab(unsigned long long token, int32_t tab);
    virtual int32_t SelectedTab();
    virtual int32_t TabCount();
    virtual void SetTitle(unsigned long long token, const QString& title);
    virtual void ClickLink(unsigned long long token, const QString& link);
    virtual void SubmitForm(unsigned long long token, const QString& form);
    virtual void ResetForm(unsigned long long token, const QString& form);
    virtual void FocusField(unsigned long long token, const QString& field);
    virtual void SelectField(unsigned long long token, const QString& field);
    virtual std::optional<QString> FieldValue(const QString& field);
    virtual QString JavascriptValue(const QString& expression);
    virtual void SetFieldValue(unsigned long long token, const QString& field, const QString& text);
    virtual bool CheckboxValue(const QString& field, bool& checked);
    virtual void SetCheckboxValue(unsigned long long token, const QString& field, bool checked);
    virtual std::optional<QString> RadioValue(const QString& field);
    virtual void SetRadioValue(unsigned long long token, const QString& field, const QString& value);
    virtual QString WindowName();
    virtual QString Title();
    virtual QString ReadyState();
    virtual bool IsComplete();
    virtual QList<WebBrowserActionMenuItems> GetLinkTitles(bool preferXPath);
    virtual QList<WebBrowserActionMenuItems> GetFormTitles();
    virtual QList<WebBrowserActionMenuItems> GetValueFieldTitles();
    virtual QList<WebBrowserActionMenuItems> GetFocusFieldTitles();
    virtual QList<WebBrowserActionMenuItems> GetSelectFieldTitles();
    virtual QList<WebBrowserActionMenuItems> GetCheckboxTitles();
    virtual QList<WebBrowserActionMenuItems> GetRadioValues(const QString& field);
    virtual QList<WebBrowserActionMenuItems> GetRadioTitles();

    // Blocking, for at most TokenTimeout: the reply, or "QVERROR:" and the error.
    QString StringByExecutingWithSource(BrowserOperation operation);
    qint64 IntegerByExecutingWithSource(BrowserOperation operation);
    // On the browser queue; the token receives the reply, or the error.
    void MainStringAsyncExecuteWithSource(unsigned long long token, BrowserOperation operation);
    void PerformBasicAction(unsigned long long token, const QString& target, const QString& method);
    std::optional<QString> GetResultForBasicAction(const QString& target, const QString& property);
    void SetResultForBasicAction(unsigned long long token, const QString& target, const QString& property,
                                 const QString& valueExpression);

    // `script` wrapped in the variables prelude, read in the scope of the executing macro.
    // Modern syntax (any non-zero `syntax`): the script is the body of a function that sees the
    // object qvvar; classic: the variables are properties of document.qvvar. Password variables
    // are never included, whatever `includedVariables` names. Main thread.
    static QString JavaScriptWithVariables(int32_t syntax, const QStringList& includedVariables,
                                           const QString& script);

    static bool IsXPath(const QString& text);
    // The page functions every element script declares.
    static const QString& SharedFunctions();
    // A failure worth showing the user, at most once per 30 seconds for the same message.
    static void RateLimitedReportError(const QString& message);

private:
    QList<WebBrowserActionMenuItems> GetFieldTitles(bool radio, const std::function<bool(const QString&)>& keep);
    const WebBrowserInterface* mBrowser;
};

// How long a change may wait for the browser before its token reports a failure.
inline constexpr double kBrowserChangeWait = 120.0;

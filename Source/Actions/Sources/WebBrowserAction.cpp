#include "Actions/Sources/WebBrowserAction.h"

#include <algorithm>

#include "Actions/Sources/AsyncNSTask.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVUserNotifications.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Platform/XDispatchQueue.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVQuoting.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const QString kErrorPrefix = QStringLiteral("QVERROR:");
const QString kGoodColon = QStringLiteral("GOOD:");

XDispatchQueue& BrowserQueue()
{
    // Never destroyed: changes may still be answering as the process ends.
    static XDispatchQueue* queue = new XDispatchQueue(QStringLiteral("WebBrowser"));
    return *queue;
}

double TokenTimeout()
{
    return QVPreferences::Get(QVPreferences::kTokenTimeoutID);
}

QString Literal(const QString& text)
{
    return qvr::qvr_javaScriptQuotedArgument(text);
}

QString Fill(QString format, const QStringList& values)
{
    // Filled texts are never searched again, so a value holding "%@" stays as it is.
    qsizetype from = 0;
    for (const QString& value : values)
    {
        const qsizetype at = format.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        format.replace(at, 2, value);
        from = at + value.size();
    }
    return format;
}

QString WithFunctions(const QString& script)
{
    QString filled = script;
    filled.replace(QStringLiteral("QVFUNCTIONS"), WebBrowserAction::SharedFunctions());
    return filled;
}

const QString kClickLinkScript = QStringLiteral(R"JS((function(){
var searchTitle = %@;
QVFUNCTIONS
function ClickIt(e) { setTimeout(function(){ e.click(); }, 0); return "GOOD"; }
var e = ElmentForTitle(searchTitle);
if (!NotElement(e)) return ClickIt(e);
var t = CleanText(searchTitle);
var idt = t.replace(/^#/, "");
var links = [];
getDocuments().forEach(function(d) {
  for (var i = 0; i < d.links.length; i++) links.push(d.links[i]);
  var as = d.getElementsByTagName("a");
  for (var j = 0; j < as.length; j++) links.push(as[j]);
});
var k;
for (k = 0; k < links.length; k++) if (CleanInnerText(links[k]) == t) return ClickIt(links[k]);
for (k = 0; k < links.length; k++) { var id = CleanText(links[k].getAttribute("id")); if (id && (id == t || id == idt)) return ClickIt(links[k]); }
var lt = t.toLowerCase();
for (k = 0; k < links.length; k++) if (CleanInnerText(links[k]).toLowerCase() == lt) return ClickIt(links[k]);
for (k = 0; k < links.length; k++) { var id2 = CleanText(links[k].getAttribute("id")); if (id2 && id2.toLowerCase() == lt) return ClickIt(links[k]); }
return "Link Not Found";
})();)JS");

const QString kRadioGroupValuesScript = QStringLiteral(R"JS((function(){
QVFUNCTIONS
var g = %@;
if (NotElement(g)) return "";
if (g.length === undefined) return (g.checked ? "1#" : "0#") + g.value;
var r = "";
for (var i = 0; i < g.length; i++) r += (g[i].checked ? "1#" : "0#") + g[i].value + "\n";
return r;
})();)JS");

const QString kSetRadioScript = QStringLiteral(R"JS((function(){
QVFUNCTIONS
var g = %@;
var v = %@;
if (NotElement(g)) return;
if (g.length === undefined) { g.checked = (g.value == v); return g.checked ? "GOOD" : "BAD"; }
for (var i = 0; i < g.length; i++) {
  if (String(g[i].value) == v) { g[i].checked = true; return "GOOD"; }
  g[i].checked = false;
}
return "BAD";
})();)JS");

const QString kLinkTitlesScript = QStringLiteral(R"JS((function(){
QVFUNCTIONS
var seen = {}, r = "";
getDocuments().forEach(function(d) {
  var links = [];
  for (var i = 0; i < d.links.length; i++) links.push(d.links[i]);
  var as = d.getElementsByTagName("a");
  for (var j = 0; j < as.length; j++) links.push(as[j]);
  links.forEach(function(e) {
    var line = getXPath(e) + "##QV##" + CleanInnerText(e);
    if (!seen[line]) { seen[line] = 1; r += line + "\n"; }
  });
});
return r;
})();)JS");

const QString kFormTitlesScript = QStringLiteral(R"JS((function(){
QVFUNCTIONS
var r = "";
getDocuments().forEach(function(d) { for (var i = 0; i < d.forms.length; i++) r += getXPath(d.forms[i]) + "\n"; });
return r;
})();)JS");

const QString kFieldTitlesScript = QStringLiteral(R"JS((function(){
QVFUNCTIONS
var r = "";
var forms = window.document.forms;
for (var f = 0; f < forms.length; f++) {
  for (var i = 0; i < forms[f].elements.length; i++) {
    var e = forms[f].elements[i];
    var t = String(e.type);
    var c = (t == "checkbox" || t == "radio");
    r += t + "##QV##" + getRadioXPath(e) + "##QV##" + getXPath(e) + "##QV##" + (c && e.checked ? "1" : "0") + "##QV##" + (c ? e.value : "") + "\n";
  }
}
return r;
})();)JS");

const QString kSeparator = QStringLiteral("##QV##");

QString GroupCode(const QString& field)
{
    return WebBrowserAction::IsXPath(field) ? QStringLiteral("XPathToArray( %1 )").arg(Literal(field)) : field;
}
} // namespace

const QString& WebBrowserAction::SharedFunctions()
{
    static const QString functions = QStringLiteral(R"JS(
function NotElement(r) { return (r === false || r === null || r === undefined) ? 1 : 0; }
function CleanText(r) {
  if (NotElement(r)) return "";
  return String(r).replace(/[\r\n\t]/g, " ").replace(/\s+/g, " ").trim().substring(0, 50).trim();
}
function CleanInnerText(e) {
  var t = e.innerText;
  if (NotElement(t) || t === "") t = e.getAttribute("title");
  if (NotElement(t) || t === "") t = e.getAttribute("id");
  return CleanText(t);
}
function ValidName(r) { return (!NotElement(r) && /^[-A-Za-z0-9.:+_ ]+$/.test(r)) ? 1 : 0; }
function IsDocument(d) { return (d instanceof Document) || !d.parentNode; }
function getFrameIndex(d) {
  if (d === window.document) return -1;
  for (var i = 0; i < window.frames.length; i++) { try { if (window.frames[i].document === d) return i; } catch (x) {} }
  return -2;
}
function getFrameXPath(d) { var i = getFrameIndex(d); return i < 0 ? "" : "//FRAME" + i; }
function getParentFrame(n) { while (n.parentNode) n = n.parentNode; return n; }
function getXPath(n) {
  if (IsDocument(n)) return getFrameXPath(n) + "/";
  if (n.getAttribute && n.getAttribute("id")) return getFrameXPath(getParentFrame(n)) + "//" + n.tagName + '[@id="' + n.getAttribute("id") + '"]';
  var p = n.parentNode;
  var prefix = IsDocument(p) ? getFrameXPath(p) : getXPath(p);
  var same = 0, before = 0;
  for (var s = p.firstChild; s; s = s.nextSibling) {
    if (s.tagName == n.tagName) { if (s === n) before = same; same++; }
  }
  return prefix + "/" + n.tagName + (same > 1 ? "[" + (before + 1) + "]" : "");
}
function XPathQuote(s) {
  if (s.indexOf("'") < 0) return "'" + s + "'";
  if (s.indexOf('"') < 0) return '"' + s + '"';
  return "concat('" + s.split("'").join("',\"'\",'") + "')";
}
function getRadioXPath(n) {
  if (n.type != "radio") return "none";
  return getXPath(n.parentNode) + "/" + n.tagName + "[@name=" + XPathQuote(n.getAttribute("name") || "") + "]";
}
function getDocuments() {
  var r = [window.document];
  for (var i = 0; i < window.frames.length; i++) { try { r.push(window.frames[i].document); } catch (x) {} }
  return r;
}
function XPathToDocumentXPath(x) {
  if (x.indexOf("//FRAME") == 0) {
    var slash = x.indexOf("/", 7);
    var i = parseInt(x.substring(7, slash), 10);
    return [window.frames[i].document, x.substring(slash)];
  }
  return [window.document, x];
}
function SingleNodeForXPath(x) {
  var dx = XPathToDocumentXPath(x);
  return dx[0].evaluate(dx[1], dx[0], null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue;
}
function XPathToArray(x) {
  var dx = XPathToDocumentXPath(x);
  var it = dx[0].evaluate(dx[1], dx[0], null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null);
  var r = [];
  for (var i = 0; i < it.snapshotLength; i++) r.push(it.snapshotItem(i));
  return r;
}
function ElmentForTitle(t) {
  if (t.indexOf("/html") == 0 || t.indexOf("/HTML") == 0 || t.indexOf("//") == 0) { try { return SingleNodeForXPath(t); } catch (x) { return null; } }
  return undefined;
}
)JS");
    return functions;
}

bool WebBrowserAction::IsXPath(const QString& text)
{
    return text.startsWith(QLatin1String("/html")) || text.startsWith(QLatin1String("/HTML")) ||
           text.startsWith(QLatin1String("//"));
}

QString WebBrowserAction::StringByExecutingWithSource(BrowserOperation operation)
{
    QVResult<QString> result = mBrowser->TellWebBrowser(std::move(operation))(TokenTimeout());
    return result ? result.value() : kErrorPrefix + result.error();
}

qint64 WebBrowserAction::IntegerByExecutingWithSource(BrowserOperation operation)
{
    const QString text = StringByExecutingWithSource(std::move(operation));
    return text.startsWith(kErrorPrefix) ? 0 : text.trimmed().toLongLong();
}

void WebBrowserAction::MainStringAsyncExecuteWithSource(unsigned long long token, BrowserOperation operation)
{
    auto run = mBrowser->TellWebBrowser(std::move(operation));
    BrowserQueue().Async(
        [token, run = std::move(run)]
        {
            QVResult<QString> result = run(kBrowserChangeWait);
            if (result)
                ThreadDataHolder::Finished(token, result.value());
            else
                ThreadDataHolder::Finished(token, kErrorPrefix + result.error(), result.error());
        });
}

void WebBrowserAction::RateLimitedReportError(const QString& message)
{
    static QString lastMessage;
    static double lastTime = Platform::Clock::Get().MediaTime() / 1e6 - 60;
    const double now = Platform::Clock::Get().MediaTime() / 1e6;
    if (message == lastMessage && now - lastTime <= 30)
        return;
    lastMessage = message;
    lastTime = now;
    QVUserNotifications::Notify(qvr::localized(QStringLiteral("WebBrowserActionAllowJavascriptFromAppleEvents")),
                                message);
    XErrorHandler::LogFormatted("always", QVFormat(QStringLiteral("DoJavaScript failed %@"), message));
}

QString WebBrowserAction::DoJavaScript(const QString& source, DoJavascriptNotRunning notRunning)
{
    const QString result = StringByExecutingWithSource(mBrowser->GetDoJavascriptAppleScript(source, notRunning));
    if (result.startsWith(kErrorPrefix))
    {
        const QString message = result.mid(kErrorPrefix.size());
        if (message.toLower().contains(QStringLiteral("allow javascript from apple events")))
            RateLimitedReportError(message);
        return QString();
    }
    return result;
}

QString WebBrowserAction::DoJavaScript(const QString& templateText, const QString& text,
                                       DoJavascriptNotRunning notRunning)
{
    return DoJavaScript(Fill(templateText, {Literal(text)}), notRunning);
}

QString WebBrowserAction::DoJavaScript(const QString& format, int32_t number, DoJavascriptNotRunning notRunning)
{
    QString source = format;
    const qsizetype at = source.indexOf(QLatin1String("%d"));
    if (at >= 0)
        source.replace(at, 2, QString::number(number));
    return DoJavaScript(source, notRunning);
}

void WebBrowserAction::NewWindow(unsigned long long token, const QString& url)
{
    MainStringAsyncExecuteWithSource(token, url.isEmpty() ? mBrowser->GetDoNewWindow() : mBrowser->GetDoNewWindow(url));
}

void WebBrowserAction::NewTab(unsigned long long token, const QString& url)
{
    MainStringAsyncExecuteWithSource(token, url.isEmpty() ? mBrowser->GetDoNewTab() : mBrowser->GetDoNewTab(url));
}

void WebBrowserAction::SetDocumentURL(unsigned long long token, const QString& url)
{
    MainStringAsyncExecuteWithSource(token, mBrowser->GetDoSetDocumentURL(url));
}

QString WebBrowserAction::DocumentURL()
{
    const QString result = StringByExecutingWithSource(mBrowser->GetDoDocumentURL());
    return result.startsWith(kErrorPrefix) ? QString() : result;
}

bool WebBrowserAction::IsRunning()
{
    return IntegerByExecutingWithSource(mBrowser->GetDoIsRunning()) != 0;
}

void WebBrowserAction::NextTab(unsigned long long token)
{
    MainStringAsyncExecuteWithSource(token, mBrowser->GetDoNextTab());
}

void WebBrowserAction::PreviousTab(unsigned long long token)
{
    MainStringAsyncExecuteWithSource(token, mBrowser->GetDoPreviousTab());
}

void WebBrowserAction::SelectTab(unsigned long long token, int32_t tab)
{
    MainStringAsyncExecuteWithSource(token, mBrowser->GetDoSelectTab(tab));
}

int32_t WebBrowserAction::SelectedTab()
{
    return int32_t(IntegerByExecutingWithSource(mBrowser->GetDoSelectedTab()));
}

int32_t WebBrowserAction::TabCount()
{
    return int32_t(IntegerByExecutingWithSource(mBrowser->GetDoTabCount()));
}

QString WebBrowserAction::WindowName()
{
    const QString result = StringByExecutingWithSource(mBrowser->GetDoWindowName());
    return result.startsWith(kErrorPrefix) ? QString() : result;
}

QString WebBrowserAction::JavascriptValue(const QString& expression)
{
    return DoJavaScript(expression, 1);
}

QString WebBrowserAction::Title()
{
    return JavascriptValue(QStringLiteral("document.title"));
}

QString WebBrowserAction::ReadyState()
{
    return JavascriptValue(QStringLiteral("document.readyState"));
}

bool WebBrowserAction::IsComplete()
{
    if (mBrowser->StopMenuEnabled())
        return false;
    const QString state = ReadyState();
    return state.isEmpty() || state == QLatin1String("complete");
}

void WebBrowserAction::SetTitle(unsigned long long token, const QString& title)
{
    const QString script = Fill(QStringLiteral("(function(){ document.title = %@; return \"GOOD\"; })();"),
                                {Literal(title.trimmed())});
    MainStringAsyncExecuteWithSource(token, mBrowser->GetDoJavascriptAppleScript(script, 1));
}

void WebBrowserAction::ClickLink(unsigned long long token, const QString& link)
{
    MainStringAsyncExecuteWithSource(
        token, mBrowser->GetDoJavascriptAppleScript(WithFunctions(Fill(kClickLinkScript, {Literal(link)})), 1));
}

void WebBrowserAction::PerformBasicAction(unsigned long long token, const QString& target, const QString& method)
{
    const QString script =
        IsXPath(target)
            ? WithFunctions(Fill(QStringLiteral("(function(){ var searchTitle = %@; QVFUNCTIONS var elemFound = "
                                                "SingleNodeForXPath( searchTitle ); elemFound.%@(); return \"GOOD\"; })();"),
                                 {Literal(target), method}))
            : Fill(QStringLiteral("(function(){ %@.%@(); return \"GOOD\"; })();"), {target, method});
    MainStringAsyncExecuteWithSource(token, mBrowser->GetDoJavascriptAppleScript(script, 1));
}

void WebBrowserAction::SubmitForm(unsigned long long token, const QString& form)
{
    PerformBasicAction(token, form, QStringLiteral("submit"));
}

void WebBrowserAction::ResetForm(unsigned long long token, const QString& form)
{
    PerformBasicAction(token, form, QStringLiteral("reset"));
}

void WebBrowserAction::FocusField(unsigned long long token, const QString& field)
{
    PerformBasicAction(token, field, QStringLiteral("focus"));
}

void WebBrowserAction::SelectField(unsigned long long token, const QString& field)
{
    PerformBasicAction(token, field, QStringLiteral("select"));
}

std::optional<QString> WebBrowserAction::GetResultForBasicAction(const QString& target, const QString& property)
{
    QString reply;
    if (IsXPath(target))
        reply = DoJavaScript(WithFunctions(Fill(QStringLiteral("(function(){ var searchTitle = %@; QVFUNCTIONS var "
                                                               "elemFound = SingleNodeForXPath( searchTitle ); var "
                                                               "result = elemFound.%@; return \"GOOD:\" + result; })();"),
                                                {QStringLiteral("%@"), property})),
                             target, 1);
    else
        reply = JavascriptValue(Fill(QStringLiteral("'GOOD:' + %@.%@"), {target, property}));
    if (!reply.startsWith(kGoodColon))
        return std::nullopt;
    return reply.mid(kGoodColon.size());
}

void WebBrowserAction::SetResultForBasicAction(unsigned long long token, const QString& target,
                                               const QString& property, const QString& valueExpression)
{
    const QString script =
        IsXPath(target)
            ? WithFunctions(Fill(QStringLiteral("(function(){ var searchTitle = %@; QVFUNCTIONS var elemFound = "
                                                "SingleNodeForXPath( searchTitle ); elemFound.%@ = %@; return \"GOOD\"; })();"),
                                 {Literal(target), property, valueExpression}))
            : Fill(QStringLiteral("(function(){ %@.%@ = %@; return \"GOOD\"; })();"), {target, property, valueExpression});
    MainStringAsyncExecuteWithSource(token, mBrowser->GetDoJavascriptAppleScript(script, 1));
}

std::optional<QString> WebBrowserAction::FieldValue(const QString& field)
{
    return GetResultForBasicAction(field, QStringLiteral("value"));
}

void WebBrowserAction::SetFieldValue(unsigned long long token, const QString& field, const QString& text)
{
    SetResultForBasicAction(token, field, QStringLiteral("value"), Literal(text));
}

bool WebBrowserAction::CheckboxValue(const QString& field, bool& checked)
{
    const std::optional<QString> reply = GetResultForBasicAction(field, QStringLiteral("checked"));
    if (!reply)
        return false;
    checked = !(reply->compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0 || *reply == QLatin1String("0"));
    return true;
}

void WebBrowserAction::SetCheckboxValue(unsigned long long token, const QString& field, bool checked)
{
    SetResultForBasicAction(token, field, QStringLiteral("checked"), checked ? QStringLiteral("1") : QStringLiteral("0"));
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetRadioValues(const QString& field)
{
    const QString reply = DoJavaScript(WithFunctions(Fill(kRadioGroupValuesScript, {GroupCode(field)})), 0);
    QList<WebBrowserActionMenuItems> items;
    QStringList seen;
    bool selectedOne = false;
    for (const QString& line : reply.split(QLatin1Char('\n')))
    {
        if (line.isEmpty() || line == QLatin1String("#") || !line.contains(QLatin1Char('#')))
            continue;
        const qsizetype hash = line.indexOf(QLatin1Char('#'));
        const QString flag = line.left(hash);
        const QString value = line.mid(hash + 1);
        if (seen.contains(value))
            continue;
        seen.append(value);
        WebBrowserActionMenuItems item;
        item.rawtype = QStringLiteral("radio");
        item.xpath = field;
        item.rawvalue = value;
        item.name = QVFormat(QStringLiteral("%@ (%@)"), field, value);
        item.selected = !selectedOne && flag == QLatin1String("1");
        selectedOne = selectedOne || item.selected;
        items.append(item);
    }
    return items;
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetLinkTitles(bool preferXPath)
{
    QList<WebBrowserActionMenuItems> items;
    QStringList seen;
    for (const QString& line : DoJavaScript(WithFunctions(kLinkTitlesScript), 0).split(QLatin1Char('\n')))
    {
        if (line.isEmpty() || line == kSeparator || !line.contains(kSeparator))
            continue;
        const qsizetype at = line.indexOf(kSeparator);
        const QString xpath = line.left(at);
        const QString title = line.mid(at + kSeparator.size());
        WebBrowserActionMenuItems item;
        item.xpath = preferXPath ? (xpath.isEmpty() ? title : xpath) : (title.isEmpty() ? xpath : title);
        item.name = title.isEmpty() ? xpath : xpath.size() > 1 ? QVFormat(QStringLiteral("%@ (%@)"), title, xpath) : title;
        if (seen.contains(item.xpath))
            continue;
        seen.append(item.xpath);
        items.append(item);
    }
    return items;
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetFormTitles()
{
    QList<WebBrowserActionMenuItems> items;
    QStringList seen;
    for (const QString& line : DoJavaScript(WithFunctions(kFormTitlesScript), 0).split(QLatin1Char('\n')))
    {
        if (line.isEmpty() || seen.contains(line))
            continue;
        seen.append(line);
        items.append({line, QStringLiteral("form"), QString(), line, false});
    }
    return items;
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetFieldTitles(bool radio,
                                                                  const std::function<bool(const QString&)>& keep)
{
    QList<WebBrowserActionMenuItems> items;
    for (const QString& line : DoJavaScript(WithFunctions(kFieldTitlesScript), 0).split(QLatin1Char('\n')))
    {
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(kSeparator);
        if (parts.size() < 5)
            continue;
        WebBrowserActionMenuItems item;
        item.rawtype = parts[0];
        item.xpath = radio ? parts[1] : parts[2];
        item.selected = parts[3] != QLatin1String("0");
        item.rawvalue = parts[4];
        if (!keep(item.rawtype.toLower()))
            continue;
        item.name = QVFormat(QStringLiteral("%@ (%@)"), item.xpath, item.rawtype);
        const auto earlier = std::find_if(items.begin(), items.end(),
                                          [&](const WebBrowserActionMenuItems& e) { return e.xpath == item.xpath; });
        if (earlier == items.end())
            items.append(item);
        else if (item.selected)
        {
            items.erase(earlier);
            items.append(item);
        }
    }
    return items;
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetFocusFieldTitles()
{
    return GetFieldTitles(false, [](const QString& type) { return type != QLatin1String("hidden"); });
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetSelectFieldTitles()
{
    static const QStringList refused{"hidden", "checkbox", "radio", "reset", "submit"};
    return GetFieldTitles(false, [](const QString& type) { return !refused.contains(type); });
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetValueFieldTitles()
{
    static const QStringList refused{"file", "hidden", "checkbox", "radio", "reset", "submit"};
    return GetFieldTitles(false, [](const QString& type) { return !refused.contains(type); });
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetCheckboxTitles()
{
    return GetFieldTitles(false, [](const QString& type) { return type == QLatin1String("checkbox"); });
}

QList<WebBrowserActionMenuItems> WebBrowserAction::GetRadioTitles()
{
    return GetFieldTitles(true, [](const QString& type) { return type == QLatin1String("radio"); });
}

bool WebBrowserActionMenuItems::compare(const WebBrowserActionMenuItems& other) const
{
    for (const auto& [mine, theirs] : {std::pair(&name, &other.name), std::pair(&xpath, &other.xpath),
                                       std::pair(&rawtype, &other.rawtype), std::pair(&rawvalue, &other.rawvalue)})
        if (const int order = mine->localeAwareCompare(*theirs); order != 0)
            return order < 0;
    return !selected && other.selected;
}

QString WebBrowserActionMenuItems::description() const
{
    return QVFormat(QStringLiteral("%@ (%@ %@ %@ %d)"), QStringLiteral("WebBrowserActionMenuItems"), name, xpath,
                    rawvalue, int(selected));
}

std::optional<QString> WebBrowserAction::RadioValue(const QString& field)
{
    for (const WebBrowserActionMenuItems& item : GetRadioValues(field))
        if (item.selected)
            return item.rawvalue;
    return std::nullopt;
}

void WebBrowserAction::SetRadioValue(unsigned long long token, const QString& field, const QString& value)
{
    const QString script = WithFunctions(Fill(kSetRadioScript, {GroupCode(field), Literal(value)}));
    MainStringAsyncExecuteWithSource(token, mBrowser->GetDoJavascriptAppleScript(script, 1));
}

QString WebBrowserAction::JavaScriptWithVariables(int32_t syntax, const QStringList& includedVariables,
                                                  const QString& script)
{
    const bool modern = syntax != 0;
    const bool all = includedVariables == AsyncNSTask::IncludeAllVariables();
    QString result = modern ? QStringLiteral("(function () { \n var qvvar = { \n ")
                            : QStringLiteral("{\n document.qvvar = {};\n");
    const VariableInstanceInformation scope = VariableInstanceInformation::FromCurrent();
    for (const QString& variable : QVVariables::List(scope, QVVariables::IncludeLocalVariables::Yes))
    {
        if (QVVariables::IsPasswordVariable(variable))
            continue;
        if (!all && !includedVariables.contains(variable, Qt::CaseInsensitive))
            continue;
        const QString value = QVVariables::GetEither(scope, variable, QVVariables::ConcealPasswords::Yes,
                                                     QVVariables::AllowNil::Yes, QVVariables::RecordAccess::No)
                                  .value_or(QString());
        const QString property = QString(variable).replace(QLatin1Char(' '), QLatin1Char('_'));
        if (modern)
            result += qvr::qvr_javaScriptQuotedArgument(property) + QStringLiteral(" : ") +
                      qvr::qvr_javaScriptQuotedArgument(value) + QStringLiteral(", \n");
        else
            result += QStringLiteral("document.qvvar.") + property + QStringLiteral(" = ") +
                      qvr::qvr_javaScriptQuotedArgument(value) + QStringLiteral(";\n");
    }
    if (modern)
        result += QStringLiteral("} \n") + script + QStringLiteral("\n })() \n");
    else
        result += QStringLiteral("undefined; \n } \n") + script;
    return result;
}

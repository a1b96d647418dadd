#include "HTTPServer/WebServerHandler.h"

#include <deque>
#include <unordered_map>
#include <functional>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QResource>
#include <QScopeGuard>
#include <QStringDecoder>

#include "Defines/QVPreferences.h"
#include "HTTPServer/WebServerInterface.h"
#include "MFramework/WebServerPassword.h"
#include "MFramework/XClipboardHistory.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroText.h"
#include "Platform/Clock.h"
#include "Platform/QVFormat.h"
#include "Triggers/TBaseTrigger.h"
#include "Utility/Files/Base64.h"
#include "Utility/Files/Blowfish.h"
#include "Utility/Network/HTTPRequestHeader.h"
#include "Utility/Network/WebServerPasswordDigest.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XPropertyList.h"

namespace
{

// Seconds from 1970 to the clock's reference date of 2001.
constexpr double kWebSecondsFrom1970To2001 = 978307200.0;
// More would let a client that keeps asking grow the list without end.
constexpr qsizetype kMaximumOneTimeSalts = 101;

int gUniqueRealmIndex = 0;
std::deque<QString> gOneTimePasswordSalts;
std::optional<QVariantMap> gExtensionMIMEMap;
bool gExtensionMIMEMapLoaded = false;

QString gResourceFolderForTesting;
// The settings batch of the request being handled, if any.
std::optional<QVPreferences::ReadBatch>* gRequestSettings = nullptr;

const QString kUnknownUID = QStringLiteral("00000000-0000-0000-0000-000000000000");

struct WebResult
{
    int32_t status = 404;
    QString reason = QStringLiteral("File Not Found A");
    std::optional<QString> redirect;
    std::optional<QString> contentType;
    std::optional<QByteArray> body;
    int64_t fileModified = 0;

    void Set(int32_t code, const QString& text)
    {
        status = code;
        reason = text;
    }
};

enum class PageKind
{
    Plain,
    PublicAction,
    AuthenticatedAction,
};

enum class AuthenticationMode
{
    Normal,
    Logout,
};

struct WebRequest
{
    bool secure = false;
    const HTTPRequestHeader* header = nullptr;
    bool head = false;
    bool post = false;
    QString P;
    std::optional<QString> Q;
    bool authOK = false;
    bool logoutOK = false;
    std::optional<QString> cookieMacro;
};

double WebNowSince1970()
{
    return Platform::Clock::Get().AbsoluteTime() + kWebSecondsFrom1970To2001;
}

// "%a, %d %b %Y %T GMT" with the C locale's names, whatever the process's locale.
QString CFStringCreateWithTimeT(int64_t seconds)
{
    static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t t = time_t(seconds);
    struct tm parts = {};
    if (!gmtime_r(&t, &parts))
        return QString();
    const int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const int weekday = int(((days % 7) + 7) % 7);
    char text[64];
    snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[weekday], parts.tm_mday,
             kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return QString::fromLatin1(text);
}

void SetDateHeaderField(QByteArray& response, const char* name, int64_t seconds)
{
    // Most answers fall in the same second as the one before.
    static int64_t lastSeconds = 0;
    static QByteArray lastText;
    if (lastText.isEmpty() || seconds != lastSeconds)
    {
        lastText = CFStringCreateWithTimeT(seconds).toLatin1();
        lastSeconds = seconds;
    }
    response += name;
    response += ": ";
    response += lastText;
    response += "\r\n";
}

// "+" means a space in a submitted form; then the escapes, "%26" and the like included.
QString DecodeQueryField(const QString& text)
{
    QString spaced = text;
    spaced.replace(QLatin1Char('+'), QLatin1Char(' '));
    return qvr::decodeURLField(spaced);
}

// The value between "&name=" and the next "&" of "a=x&" + query + "&b=x".
QString QueryParameter(const QString& wrapped, const QString& name)
{
    const QString marker = QLatin1Char('&') + name + QLatin1Char('=');
    const qsizetype at = wrapped.indexOf(marker);
    if (at < 0)
        return QString();
    const qsizetype start = at + marker.size();
    const qsizetype end = wrapped.indexOf(QLatin1Char('&'), start);
    return wrapped.mid(start, end - start);
}

QString MyCFStringCreateWithEncodingString(const std::optional<QString>& text)
{
    return text ? qvr::encodeHTML(*text) : QString();
}

bool CheckAuthenticated(const WebRequest& request, AuthenticationMode mode)
{
    const std::optional<QString> authorization = request.header->Field("Authorization");
    if (!authorization)
        return false;
    // The scheme word is skipped unread: only the credentials after it count.
    qsizetype at = authorization->indexOf(QLatin1Char(' '));
    if (at < 0)
        at = authorization->size();
    while (at < authorization->size() && authorization->at(at) == QLatin1Char(' '))
        ++at;
    const QByteArray decoded = Base64Decode(authorization->mid(at));
    const qsizetype colon = decoded.indexOf(':');
    const QString name = QString::fromUtf8(colon < 0 ? decoded : decoded.left(colon));
    const QString password = colon < 0 ? QString() : QString::fromUtf8(decoded.mid(colon + 1));
    if (mode == AuthenticationMode::Normal)
        return WebServerPassword::Check(name, password);
    return WebServerPassword::CheckUsername(name) && password == QLatin1String("logout");
}

QString RequestHost(const WebRequest& request)
{
    const std::optional<QString> host = request.header->Field("Host");
    if (!host)
        return QStringLiteral("localhost");
    const qsizetype colon = host->indexOf(QLatin1Char(':'));
    return colon < 0 ? *host : host->left(colon);
}

QString CopyAbsoluteURL(const WebRequest& request, const QString& path)
{
    return QStringLiteral("https://") + RequestHost(request) + QLatin1Char(':') +
           QString::number(WebServerInterface::ServicePortForSSL(true)) + path;
}

// Whether the "Host" field names this machine: a browser sends the name it was given, so a page
// from elsewhere, or a name rebound to a loopback address, does not pass.
bool HostIsThisMachine(const WebRequest& request)
{
    const std::optional<QString> field = request.header->Field("Host");
    if (!field)
        return true; // only programs leave it out, never a browser
    QString host = *field;
    if (host.startsWith(QLatin1Char('[')))
    {
        const qsizetype close = host.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        host = host.mid(1, close - 1);
    }
    else if (const qsizetype colon = host.indexOf(QLatin1Char(':')); colon >= 0)
        host.truncate(colon);
    if (host.endsWith(QLatin1Char('.')))
        host.chop(1);
    if (host.isEmpty())
        return false;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    if (address.setAddress(host))
    {
        if (address.isLoopback())
            return true;
        const QList<QHostAddress> own = QNetworkInterface::allAddresses();
        for (const QHostAddress& each : own)
            if (each.isEqual(address, QHostAddress::TolerantConversion))
                return true;
        return false;
    }
    const QString name = QHostInfo::localHostName();
    if (name.isEmpty())
        return false;
    return host.compare(name, Qt::CaseInsensitive) == 0 ||
           host.compare(name + QStringLiteral(".local"), Qt::CaseInsensitive) == 0;
}

QString GetOneTimePasswordSalt()
{
    if (qsizetype(gOneTimePasswordSalts.size()) >= kMaximumOneTimeSalts)
        gOneTimePasswordSalts.pop_front();
    const QString salt = QVFormat("%u%u", QRandomGenerator::system()->generate(), uint32_t(WebNowSince1970()));
    gOneTimePasswordSalts.push_back(salt);
    return salt;
}

// Every salt authorises at most one request.
bool CheckOneTimeSalt(const QString& salt)
{
    const QByteArray wanted = salt.toUtf8();
    auto found = gOneTimePasswordSalts.end();
    for (auto it = gOneTimePasswordSalts.begin(); it != gOneTimePasswordSalts.end(); ++it)
        if (ConstantTimeEqual(it->toUtf8(), wanted) && found == gOneTimePasswordSalts.end())
            found = it;
    if (found == gOneTimePasswordSalts.end())
        return false;
    gOneTimePasswordSalts.erase(found);
    return true;
}

std::optional<QByteArray> CopyDehexIPhoneResponse(const QString& hex)
{
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2)
    {
        const int high = qvr::HexDigitValue(hex[i].unicode());
        const int low = qvr::HexDigitValue(hex[i + 1].unicode());
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += char(high * 16 + low);
    }
    return bytes;
}

bool DecodeEncryptedIPhonePassword(const std::optional<QByteArray>& answer, const QString& salt)
{
    if (!answer || answer->isEmpty())
        return false;
    const std::optional<QString> hash = WebServerPassword::GetEncodedWebServerPassword();
    const QString user = WebServerPassword::GetUsername();
    if (!hash || user.isEmpty())
        return false;
    Blowfish cipher;
    const QString passPhrase = QVPreferences::Get(QVPreferences::kWebServerLoginPassPhraseID);
    if (!cipher.SetQVPasswd(QVFormat("%@:%@:%@", salt, user, *hash), passPhrase.toUtf8()))
        return false;
    const std::optional<QByteArray> plain = cipher.Decrypt(*answer);
    if (!plain)
        return false;
    return ConstantTimeEqual(*plain, QVFormat("%@:%@:%@", salt, *hash, user).toUtf8());
}

int ExecuteMacroByName(const QString& name, const QString& value)
{
    // A macro reads the settings as they are while it runs, not as they were for the request.
    if (gRequestSettings)
        gRequestSettings->reset();
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
        return 0;
    const QString description = QVFormat(qvr::localized(QStringLiteral("TriggerByWebServer")), name);
    // A trigger value is never null, only empty.
    return domain->DoActionListByMacroName(name, QStringLiteral("Web Server"), description,
                                           value.isNull() ? QStringLiteral("") : value);
}

QVariantList AvailableMacroList(MacroCopyListKinds kind)
{
    MMacroDomain* domain = MMacroDomain::Get();
    return domain ? domain->CreateAvailableMacroList(kind) : QVariantList();
}

QString CopyMIMETypeForExtension(const QString& extension)
{
    if (!gExtensionMIMEMapLoaded)
    {
        gExtensionMIMEMapLoaded = true;
        QFile file(QStringLiteral(":/WebServer/mimetypes.plist"));
        if (file.open(QIODevice::ReadOnly))
            if (const QVResult<QVariant> table = PlistFromData(file.readAll()))
                gExtensionMIMEMap = PlistDictionary(*table);
        if (!gExtensionMIMEMap)
        {
            QVLog("always", "Quavrel Engine: Failed to load mimetypes.plist");
            gExtensionMIMEMapLoaded = false; // tried again next time, as the table may yet load
        }
    }
    if (gExtensionMIMEMap)
        if (const std::optional<QString> type = PlistString(gExtensionMIMEMap->value(extension)))
            return *type;
    static const struct
    {
        const char* extension;
        const char* type;
    } kBuiltIn[] = {
        {"html", "text/html; charset=utf-8"}, {"txt", "text/plain; charset=utf-8"},
        {"js", "application/x-javascript"},   {"css", "text/css"},
        {"png", "image/png"},                 {"ico", "image/x-icon"},
    };
    for (const auto& entry : kBuiltIn)
        if (extension == QLatin1String(entry.extension))
            return QString::fromLatin1(entry.type);
    QVLog("WebServer", "Quavrel Engine: Failed to find MIME type for '%@'", extension);
    return QStringLiteral("text/plain; charset=utf-8");
}

QString CopyMIMETypeForFile(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return CopyMIMETypeForExtension(dot < 0 ? QStringLiteral("none") : name.mid(dot + 1));
}

int64_t GetFileLastModified(const QString& path)
{
    const QDateTime modified = path.startsWith(QLatin1Char(':')) ? QResource(path).lastModified()
                                                                 : QFileInfo(path).lastModified();
    return modified.isValid() ? modified.toSecsSinceEpoch() : 0;
}

bool IsPageToken(const QString& text, qsizetype position, QLatin1String token)
{
    return position + token.size() <= text.size() && QStringView(text).mid(position, token.size()) == token;
}

// The option list of a macro list: one optgroup per group, the selected UID marked.
QString ReplaceTokenWithMacros(const QVariantList& macroList, const std::optional<QString>& selectedUID)
{
    if (macroList.isEmpty())
        return QStringLiteral(
            "<option label=\"None Available\" value=\"***\" selected=\"selected\">None Available</option>");
    QString options;
    for (const QVariant& groupValue : macroList)
    {
        const QVariantMap group = PlistDictionary(groupValue).value_or(QVariantMap());
        options += QVFormat("<optgroup label=\"%@\">\n",
                            qvr::encodeHTML(qvr::stringWithoutSortingCharacters(
                                PlistString(group.value(QStringLiteral("name"))).value_or(QString()))));
        for (const QVariant& macroValue : PlistArray(group.value(QStringLiteral("macros"))).value_or(QVariantList()))
        {
            const QVariantMap macro = PlistDictionary(macroValue).value_or(QVariantMap());
            const QString name = qvr::encodeHTML(PlistString(macro.value(QStringLiteral("name"))).value_or(QString()));
            const QString uid = PlistString(macro.value(QStringLiteral("uid"))).value_or(QString());
            const bool selected = selectedUID && uid == *selectedUID;
            options += QVFormat("<option label=\"%@\" value=\"%@\"%@>%@</option>\n", name, uid,
                                selected ? QStringLiteral(" selected=\"selected\"") : QString(), name);
        }
        options += QStringLiteral("</optgroup>\n");
    }
    return options;
}

// A lazily built macro list, made at most once for a page.
class PageMacroList
{
public:
    explicit PageMacroList(MacroCopyListKinds kind) : mKind(kind) {}
    const QVariantList& Get()
    {
        if (!mList)
            mList = AvailableMacroList(mKind);
        return *mList;
    }

private:
    MacroCopyListKinds mKind;
    std::optional<QVariantList> mList;
};

// The entry the page's macro list would hold for the macro with that UID (compared without
// regard to case), found without building the list: only registered macros are listed, and the
// public list only those with a Public Web trigger. UIDs are unique, so the first match in the
// list's order is the only one.
std::optional<QVariantMap> FindListedMacro(const QString& uid, PageKind kind)
{
    MMacro* macro = MMacroSerializedObject::FindMacroByUID(uid);
    if (!macro)
        macro = MMacroSerializedObject::FindMacroByUID(uid.toUpper());
    if (!macro)
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* each) {
            if (!macro && qvr::qvr_caseInsensitiveIsEqualToString(each->GetUID(), uid))
                macro = each;
        });
    if (!macro || !macro->TriggersRegistered())
        return std::nullopt;
    if (kind == PageKind::PublicAction &&
        std::none_of(macro->GetTriggerList().begin(), macro->GetTriggerList().end(),
                     [](const auto& trigger) { return trigger->GetTriggerType() == kTriggerTypePublicWeb; }))
        return std::nullopt;
    return QVariantMap{{QStringLiteral("name"), MMacroText::WithoutSortingCharacters(macro->GetName())},
                       {QStringLiteral("uid"), macro->GetUID()}};
}

// The tokens a page may hold, in the order a position is tried against them.
enum class PageToken
{
    PublicDisabled,
    PublicOptions,
    AuthenticatedURL,
    AllDisabled,
    AllOptions,
    UserName,
    MacroName,
    MacroUID,
    MacroValue,
    MacroMessage,
};

struct PageTokenName
{
    QLatin1String text;
    PageToken token;
};

const PageTokenName kPageTokens[] = {
    {QLatin1String("%%%PUBLICDISABLED###"), PageToken::PublicDisabled},
    {QLatin1String("%%%PUBLICOPTIONS###"), PageToken::PublicOptions},
    {QLatin1String("%%%AUTHENTICATEDURL###"), PageToken::AuthenticatedURL},
    {QLatin1String("%%%ALLDISABLED###"), PageToken::AllDisabled},
    {QLatin1String("%%%ALLOPTIONS###"), PageToken::AllOptions},
    {QLatin1String("%%%USERNAME###"), PageToken::UserName},
    {QLatin1String("%%%MACRONAME###"), PageToken::MacroName},
    {QLatin1String("%%%MACROUID###"), PageToken::MacroUID},
    {QLatin1String("%%%MACROVALUE###"), PageToken::MacroValue},
    {QLatin1String("%%%MACROMESSAGE###"), PageToken::MacroMessage},
};

const QLatin1String kPercents("%%%");

std::optional<PageTokenName> PageTokenAt(const QString& text, qsizetype position)
{
    for (const PageTokenName& name : kPageTokens)
        if (IsPageToken(text, position, name.text))
            return name;
    return std::nullopt;
}

// What one request puts in place of a page's tokens, each made when the page first asks for it
// and then kept for the rest of the page.
class PageValues
{
public:
    PageValues(const WebRequest& request, PageKind kind) : mRequest(request)
    {
        if (kind == PageKind::Plain)
            return;
        if (!request.Q)
        {
            mMacroMessage = QStringLiteral("Macro not specified");
            mMacroValue = QString();
            return;
        }
        mMacroMessage = QStringLiteral("Macro not found");
        if (request.Q->isEmpty())
            return;
        const QString wrapped = QStringLiteral("a=x&") + *request.Q + QStringLiteral("&b=x");
        const QString macroParameter = DecodeQueryField(QueryParameter(wrapped, QStringLiteral("macro")));
        const QString valueParameter = DecodeQueryField(QueryParameter(wrapped, QStringLiteral("value")));
        if (macroParameter.isEmpty())
            return;
        const std::optional<QVariantMap> found = FindListedMacro(macroParameter, kind);
        if (!found)
            return;
        mMacroName = MyCFStringCreateWithEncodingString(PlistString(found->value(QStringLiteral("name"))));
        mMacroUID = PlistString(found->value(QStringLiteral("uid"))).value_or(QString());
        mMacroValue = MyCFStringCreateWithEncodingString(valueParameter);
        mMacroMessage = ExecuteMacroByName(mMacroUID, valueParameter) > 0 ? QStringLiteral("Macro executed successfully")
                                                                          : QStringLiteral("Macro execution failed");
    }

    // Whether the token is replaced at all for this request: the lists of all macros only for
    // a signed-in user.
    bool Replaces(PageToken token) const
    {
        return mRequest.authOK || (token != PageToken::AllDisabled && token != PageToken::AllOptions);
    }

    const QString& Value(PageToken token)
    {
        std::optional<QString>& slot = mMade[size_t(token)];
        if (!slot)
            slot = Make(token);
        return *slot;
    }

private:
    QString Make(PageToken token)
    {
        const auto disabled = [](PageMacroList& list) {
            return list.Get().isEmpty() ? QStringLiteral("disabled=\"disabled\"") : QString();
        };
        switch (token)
        {
        case PageToken::PublicDisabled:
            return disabled(mPublicList);
        case PageToken::PublicOptions:
            return ReplaceTokenWithMacros(mPublicList.Get(), mRequest.cookieMacro);
        case PageToken::AuthenticatedURL:
            return mRequest.secure ? QStringLiteral("/authenticated.html")
                                   : CopyAbsoluteURL(mRequest, QStringLiteral("/authenticated.html"));
        case PageToken::AllDisabled:
            return disabled(mAllList);
        case PageToken::AllOptions:
            return ReplaceTokenWithMacros(mAllList.Get(), mRequest.cookieMacro);
        case PageToken::UserName:
        {
            const QString user = WebServerPassword::GetUsername();
            bool plain = !user.isEmpty();
            for (QChar c : user)
                if (!(c == QLatin1Char('-') || c == QLatin1Char(' ') || c == QLatin1Char('.') ||
                      (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                      (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                      (c >= QLatin1Char('0') && c <= QLatin1Char('9'))))
                    plain = false;
            return plain ? user : QStringLiteral("username");
        }
        case PageToken::MacroName:
            return mMacroName;
        case PageToken::MacroUID:
            return mMacroUID;
        case PageToken::MacroValue:
            return mMacroValue;
        case PageToken::MacroMessage:
            return mMacroMessage;
        }
        return QString();
    }

    const WebRequest& mRequest;
    QString mMacroName = QStringLiteral("Unknown");
    QString mMacroUID = kUnknownUID;
    QString mMacroValue;
    QString mMacroMessage = QStringLiteral("Unknown");
    PageMacroList mPublicList{kMacroCopyListPublicNameUID};
    PageMacroList mAllList{kMacroCopyListAllNameUID};
    std::optional<QString> mMade[size_t(PageToken::MacroMessage) + 1];
};

void LogWeirdToken(const QString& text, qsizetype at)
{
    const qsizetype end = text.indexOf(QLatin1String("###"), at);
    if (end >= 0)
        QVLog("always", "Weird token: %@", text.mid(at, end + 3 - at));
    else
        QVLog("always", "Weird token at: %ld", long(at));
}

QString PostProcessBody(QString text, const WebRequest& request, PageKind kind)
{
    PageValues values(request, kind);
    // Backwards, so that each replacement lies after every find still to come and replaced text
    // is never scanned again.
    qsizetype at = text.lastIndexOf(kPercents);
    while (at >= 0)
    {
        const std::optional<PageTokenName> name = PageTokenAt(text, at);
        if (name && values.Replaces(name->token))
            text.replace(at, name->text.size(), values.Value(name->token));
        else
            LogWeirdToken(text, at);
        at = at >= 3 ? text.lastIndexOf(kPercents, at - 3) : -1;
    }
    return text;
}

// A built-in page cut at its tokens once, as the engine's own pages cannot change while it runs:
// `pieces` (UTF-8) lie around the `tokens`, one more piece than tokens.
struct PageTemplate
{
    QString text;
    std::vector<QByteArray> pieces;
    std::vector<PageTokenName> tokens;
};

// Nothing when the page holds what only the scan above renders right: a "%%%" that starts no
// token, or a token running into the next one.
std::optional<PageTemplate> MakePageTemplate(const QString& text)
{
    std::vector<std::pair<qsizetype, PageTokenName>> found;
    qsizetype next = text.size();
    qsizetype at = text.lastIndexOf(kPercents);
    while (at >= 0)
    {
        const std::optional<PageTokenName> name = PageTokenAt(text, at);
        if (!name || at + name->text.size() > next)
            return std::nullopt;
        found.emplace_back(at, *name);
        next = at;
        at = at >= 3 ? text.lastIndexOf(kPercents, at - 3) : -1;
    }
    PageTemplate page;
    page.text = text;
    qsizetype start = 0;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
    {
        page.pieces.push_back(QStringView(text).mid(start, it->first - start).toUtf8());
        page.tokens.push_back(it->second);
        start = it->first + it->second.text.size();
    }
    page.pieces.push_back(QStringView(text).mid(start).toUtf8());
    return page;
}

// The same bytes as PostProcessBody(page.text, …).toUtf8(), with the tokens visited in the same
// order.
QByteArray RenderPageTemplate(const PageTemplate& page, const WebRequest& request, PageKind kind)
{
    PageValues values(request, kind);
    std::vector<const QString*> replacements(page.tokens.size(), nullptr);
    qsizetype size = 0;
    for (const QByteArray& piece : page.pieces)
        size += piece.size();
    for (size_t i = page.tokens.size(); i-- > 0;)
    {
        const PageTokenName& name = page.tokens[i];
        if (values.Replaces(name.token))
        {
            replacements[i] = &values.Value(name.token);
            size += replacements[i]->size() * 3;
        }
        else
        {
            QVLog("always", "Weird token: %@", QString(name.text));
            size += name.text.size();
        }
    }
    QByteArray body;
    body.reserve(size);
    for (size_t i = 0; i < page.tokens.size(); ++i)
    {
        body += page.pieces[i];
        if (replacements[i])
            body += replacements[i]->toUtf8();
        else
            body += page.tokens[i].text;
    }
    body += page.pieces.back();
    return body;
}

uint32_t MaximumClipboardBytes()
{
    return QVPreferences::Get(QVPreferences::kWebServerMaxClipboardBytesID);
}

// Digits only: a length we would have to guess at must not decide where the next request
// starts.
std::optional<qint64> ParseContentLength(const QString& text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : text)
    {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// Takes from `budget` the bytes `value` holds once every reference in it is made a value of its
// own, as taking clipboards in does: a binary property list may name one large value thousands
// of times, which costs nothing to read and its whole size for every reference after. True once
// the budget is spent.
bool ExpandsBeyond(const QVariant& value, qint64& budget)
{
    budget -= 1;
    switch (value.typeId())
    {
    case QMetaType::QByteArray:
        budget -= static_cast<const QByteArray*>(value.constData())->size();
        break;
    case QMetaType::QString:
        budget -= static_cast<const QString*>(value.constData())->size();
        break;
    case QMetaType::QVariantList:
        for (const QVariant& element : *static_cast<const QVariantList*>(value.constData()))
            if (ExpandsBeyond(element, budget))
                return true;
        break;
    case QMetaType::QVariantMap:
    {
        const QVariantMap& map = *static_cast<const QVariantMap*>(value.constData());
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        {
            budget -= it.key().size();
            if (ExpandsBeyond(it.value(), budget))
                return true;
        }
        break;
    }
    default:
        break;
    }
    return budget < 0;
}

void ReceiveClipboards(const WebRequest& request, const std::optional<QByteArray>& body, WebResult& result,
                       uint32_t& contentLength, bool& close)
{
    if (request.header->FieldCount("Transfer-Encoding") > 0)
    {
        result.Set(400, QStringLiteral("Bad Request"));
        close = true;
        return;
    }
    if (body)
    {
        if (body->size() > qsizetype(MaximumClipboardBytes()))
        {
            result.Set(413, QStringLiteral("Payload Too Large"));
            close = true;
            return;
        }
        const QVResult<QVariant> parsed = PlistFromData(*body);
        if (!parsed)
            return;
        const std::optional<QVariantList> clipboards = PlistArray(*parsed);
        if (!clipboards)
            return;
        // The clipboards may hold no more than the body itself could have.
        if (qint64 budget = MaximumClipboardBytes(); ExpandsBeyond(*parsed, budget))
        {
            QVLog("WebServer", "Quavrel refused received clipboards: they hold more than %u bytes",
                  unsigned(MaximumClipboardBytes()));
            result.Set(413, QStringLiteral("Payload Too Large"));
            close = true;
            return;
        }
        try
        {
            XClipboardHistory::ReceiveClipboards(*clipboards);
        }
        catch (const XException& exception)
        {
            // What arrived before the empty clipboard stays in the history.
            QVLog("WebServer", "Quavrel refused received clipboards: %@", exception.Message());
            result.Set(400, QStringLiteral("Bad Request"));
            close = true;
            return;
        }
        result.Set(200, QStringLiteral("OK"));
        result.body = QByteArray();
        return;
    }
    const std::optional<QString> field = request.header->Field("Content-Length");
    if (!field)
    {
        result.Set(404, QStringLiteral("Invalid Inside Area"));
        return;
    }
    const std::optional<qint64> length = ParseContentLength(*field);
    if (!length)
    {
        result.Set(400, QStringLiteral("Bad Request"));
        close = true;
        return;
    }
    if (*length == 0)
    {
        result.Set(404, QStringLiteral("Invalid Inside Area"));
        return;
    }
    if (*length > qint64(MaximumClipboardBytes()))
    {
        result.Set(413, QStringLiteral("Payload Too Large"));
        close = true;
        return;
    }
    contentLength = uint32_t(*length);
    result.Set(200, QStringLiteral("OK"));
    result.body = QByteArray();
}

void PhoneCommand(const WebRequest& request, WebResult& result)
{
    const QStringList parts = request.P.mid(int(sizeof "iphone/") - 1).split(QLatin1Char('/'));
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty())
    {
        result.Set(404, QStringLiteral("iPhone File Not Looked For"));
        return;
    }
    const QString& salt = parts[0];
    if (!CheckOneTimeSalt(salt))
    {
        result.Set(404, QStringLiteral("iPhone File Not Looked For Unknown Salt"));
        return;
    }
    if (!DecodeEncryptedIPhonePassword(CopyDehexIPhoneResponse(parts[1]), salt))
    {
        result.Set(403, QStringLiteral("iPhone Invalid Authentication"));
        return;
    }
    const QString& command = parts[2];
    if (command == QLatin1String("LISTMACROS"))
    {
        const QVResult<QByteArray> list = PlistToData(AvailableMacroList(kMacroCopyListAllNameUID));
        if (!list)
            return;
        result.Set(200, QStringLiteral("OK"));
        result.body = *list;
        return;
    }
    result.Set(200, QStringLiteral("OK"));
    result.body = QVFormat("%d", ExecuteMacroByName(command, QString())).toUtf8();
}

// A built-in resource as read once: the page cut at its tokens, or a file's bytes and date.
struct BuiltInResource
{
    std::optional<PageTemplate> page;
    QByteArray bytes;
    int64_t modified = 0;
};

// Only resources that exist are kept, so the table holds no more than the resources do.
std::unordered_map<QString, BuiltInResource> gBuiltInResources;

void ResourcePageOrFile(const WebRequest& request, WebResult& result)
{
    const bool builtIn = gResourceFolderForTesting.isEmpty();
    const bool html = request.P.endsWith(QLatin1String(".html"));
    const PageKind kind = request.P == QLatin1String("action.html")               ? PageKind::PublicAction
                          : request.P == QLatin1String("authenticatedaction.html") ? PageKind::AuthenticatedAction
                                                                                   : PageKind::Plain;
    const auto cached = builtIn ? gBuiltInResources.find(request.P) : gBuiltInResources.end();
    if (cached != gBuiltInResources.end() && html)
    {
        result.Set(200, QStringLiteral("OK"));
        result.body = RenderPageTemplate(*cached->second.page, request, kind);
    }
    else if (cached != gBuiltInResources.end())
    {
        result.body = cached->second.bytes;
        result.fileModified = cached->second.modified;
    }
    else
    {
        const QString folder = builtIn ? QStringLiteral(":/WebServer") : gResourceFolderForTesting;
        const QString path = folder + QLatin1Char('/') + request.P;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
        {
            result.Set(404, QStringLiteral("File Not Found B"));
            return;
        }
        const QByteArray bytes = file.readAll();
        if (html)
        {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString page = utf8(bytes);
            if (utf8.hasError())
            {
                result.Set(404, QStringLiteral("File Not Read"));
                return;
            }
            std::optional<PageTemplate> cut = builtIn ? MakePageTemplate(page) : std::nullopt;
            result.Set(200, QStringLiteral("OK"));
            if (cut)
            {
                result.body = RenderPageTemplate(*cut, request, kind);
                gBuiltInResources[request.P].page = std::move(cut);
            }
            else
                result.body = PostProcessBody(page, request, kind).toUtf8();
        }
        else
        {
            result.body = bytes;
            result.fileModified = GetFileLastModified(path);
            if (builtIn)
                gBuiltInResources[request.P] = BuiltInResource{std::nullopt, bytes, result.fileModified};
        }
    }
    if (!html)
    {
        const std::optional<QString> since = request.header->Field("If-Modified-Since");
        if (since && *since == CFStringCreateWithTimeT(result.fileModified))
            result.Set(304, QStringLiteral("Not Modified"));
        else
            result.Set(200, QStringLiteral("OK"));
    }
    if (result.status == 200)
        result.contentType = CopyMIMETypeForFile(request.P);
}

bool MatchesResourceName(const QString& name)
{
    // ^[-a-z]+[.][a-z]+$: one name of lower-case letters and hyphens, a dot, an extension.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
    {
        const QChar c = name[i];
        const bool lower = c >= QLatin1Char('a') && c <= QLatin1Char('z');
        if (i < dot ? !(lower || c == QLatin1Char('-')) : (i > dot && !lower))
            return false;
    }
    return true;
}

void RouteRequest(const WebRequest& request, const std::optional<QByteArray>& body, WebResult& result, uint32_t& contentLength,
           bool& close)
{
    const QString& P = request.P;
    const bool clipboardArea = P.startsWith(QLatin1String("clipboard"));
    const bool phoneArea = P.startsWith(QLatin1String("iphone"));
    const bool authenticatedArea = P.startsWith(QLatin1String("authenticated"));
    const bool logoutArea = P.startsWith(QLatin1String("logout"));
    const bool forcedLogout = P.startsWith(QLatin1String("forcelogout")) ||
                              (P == QLatin1String("logout.html") && request.Q && *request.Q == QLatin1String("force"));

    if (clipboardArea && !request.post)
        return result.Set(404, QStringLiteral("No Valid Inside Area"));
    if (request.post && !clipboardArea)
        return result.Set(404, QStringLiteral("No Valid Ouside Area"));
    if (clipboardArea && !WebServerPassword::ReceiveClipboardAccessEnabled())
        return result.Set(404, QStringLiteral("No Access"));
    if (phoneArea && !WebServerPassword::iPhoneAccessEnabled())
        return result.Set(404, QStringLiteral("No Access"));
    if (!clipboardArea && !phoneArea && !WebServerPassword::BrowserAccessEnabled())
        return result.Set(404, QStringLiteral("No Access"));
    if (authenticatedArea && !request.secure)
        return result.Set(404, QStringLiteral("Not Secure"));
    if (authenticatedArea && !request.authOK)
        return result.Set(401, QStringLiteral("Authentication Required"));
    if (forcedLogout && !request.logoutOK)
    {
        ++gUniqueRealmIndex;
        return result.Set(401, QStringLiteral("Authentication Required"));
    }
    if (forcedLogout)
    {
        result.Set(302, QStringLiteral("Logged Out"));
        result.redirect = CopyAbsoluteURL(request, QStringLiteral("/logout.html"));
        return;
    }
    if (logoutArea && !request.authOK && !request.logoutOK)
        return result.Set(401, QStringLiteral("Invalid Authentication Required"));
    // The action pages and the phone routes run macros on a GET: a page from another site, or a
    // name rebound to this machine, must not reach them.
    if ((phoneArea || P == QLatin1String("action.html") || P == QLatin1String("authenticatedaction.html")) &&
        !HostIsThisMachine(request))
    {
        QVLog("WebServer", "Quavrel refused '%@' for the host '%@'", P, request.header->Field("Host").value_or(QString()));
        return result.Set(404, QStringLiteral("No Access"));
    }
    if (P.startsWith(QLatin1String("clipboard/")))
        return ReceiveClipboards(request, body, result, contentLength, close);
    if (P == QLatin1String("iphone"))
    {
        result.Set(200, QStringLiteral("OK"));
        result.body =
            QVFormat("0:%@:%@", WebServerPassword::GetWebServerPasswordSalt(), GetOneTimePasswordSalt()).toUtf8();
        return;
    }
    if (P.startsWith(QLatin1String("iphone/")))
        return PhoneCommand(request, result);
    if (!MatchesResourceName(P))
        return result.Set(404, QStringLiteral("File Not Looked For"));
    if (request.authOK && P == QLatin1String("index.html"))
    {
        result.Set(302, QStringLiteral("Already Authenticated"));
        result.redirect = CopyAbsoluteURL(request, QStringLiteral("/authenticated.html"));
        return;
    }
    if (request.logoutOK && P == QLatin1String("logout.html"))
    {
        result.Set(302, QStringLiteral("Logged Out"));
        result.redirect = CopyAbsoluteURL(request, QStringLiteral("/index.html"));
        return;
    }
    if (P == QLatin1String("custom.css"))
    {
        result.Set(200, QStringLiteral("OK"));
        result.body = QVPreferences::Get(QVPreferences::kWebServerCustomStylesID).toUtf8();
        result.contentType = CopyMIMETypeForFile(P);
        return;
    }
    ResourcePageOrFile(request, result);
}

// Whether the request announces a body that no route reads: answered, then closed, so that the
// body is never taken for the next request.
bool AnnouncesUnreadBody(const HTTPRequestHeader& header)
{
    if (header.FieldCount("Transfer-Encoding") > 0)
        return true;
    const std::optional<QString> length = header.Field("Content-Length");
    return length && *length != QLatin1String("0");
}

} // namespace

QByteArray WebServerHandler::HandleRequest(bool secure, const QByteArray& header, const std::optional<QByteArray>& body,
                                           bool& close, uint32_t& contentLength)
{
    contentLength = 0;
    close = false;
    // The settings a request reads are read as they stand when it arrives, each file looked at
    // once, until it starts a macro (see ExecuteMacroByName).
    std::optional<QVPreferences::ReadBatch> settings;
    settings.emplace();
    std::optional<QVPreferences::ReadBatch>* const outer = std::exchange(gRequestSettings, &settings);
    const auto forget = qScopeGuard([outer] { gRequestSettings = outer; });
    WebResult result;
    bool http10 = true;
    bool head = false;
    QString P;

    const QVResult<HTTPRequestHeader> parsed = HTTPRequestHeader::Parse(header);
    const QByteArray method = parsed ? parsed->Method().toUpper() : QByteArray();
    const bool good = parsed && (method == "GET" || method == "HEAD" || method == "POST") &&
                      parsed->FieldCount("Content-Length") <= 1;
    if (parsed)
        http10 = parsed->Version() == "HTTP/1.0";
    if (!good)
    {
        result.Set(400, QStringLiteral("Bad Request"));
        if (parsed)
            QVLog("WebServer", "Quavrel Web Request: '%@'", QString::fromLatin1(parsed->Path()));
        else
            QVLog("WebServer", "Quavrel Web Request: <bad request>");
    }
    else
    {
        QVLog("WebServer", "Quavrel Web Request: '%@'", QString::fromLatin1(parsed->Path()));
        WebRequest request;
        request.secure = secure;
        request.header = &*parsed;
        request.head = method == "HEAD";
        request.post = method == "POST";
        head = request.head;
        const QString path = parsed->DecodedPath();
        request.P = path.size() < 2 ? QStringLiteral("index.html") : path.mid(1);
        P = request.P;
        request.Q = parsed->DecodedQuery();
        request.authOK = secure && CheckAuthenticated(request, AuthenticationMode::Normal);
        request.logoutOK = CheckAuthenticated(request, AuthenticationMode::Logout);
        if (const std::optional<QString> cookie = parsed->Field("Cookie");
            cookie && cookie->startsWith(QLatin1String("macro=")))
            request.cookieMacro = cookie->mid(6);
        const bool clipboardArea = request.P.startsWith(QLatin1String("clipboard"));
        if (!clipboardArea && AnnouncesUnreadBody(*parsed))
            close = true;
        RouteRequest(request, body, result, contentLength, close);
    }

    close = close || http10 || (result.status != 200 && result.status != 401);
    QByteArray responseBody;
    if (result.status == 200)
        responseBody = result.body.value_or(QByteArray());
    else if (result.status != 304)
        responseBody = result.reason.toUtf8();

    QByteArray response;
    response.reserve(responseBody.size() + 512);
    response += http10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    response += QByteArray::number(result.status);
    response += ' ';
    response += result.reason.toUtf8();
    response += "\r\n";
    if (result.status != 304)
    {
        response += "Content-Length: ";
        response += QByteArray::number(responseBody.size());
        response += "\r\n";
    }
    SetDateHeaderField(response, "Date", int64_t(WebNowSince1970()));
    const QString version = QCoreApplication::applicationVersion();
    response += "Server: Quavrel/";
    response += (version.isEmpty() ? QStringLiteral("Unknown") : version).toUtf8();
    response += "\r\n";
    if (close)
        response += "Connection: close\r\n";
    if (result.status == 401)
        response += QVFormat("WWW-Authenticate: Basic realm=\"Quavrel %d\"\r\n", gUniqueRealmIndex).toUtf8();
    if (result.status == 302 && result.redirect)
        response += "Location: " + result.redirect->toUtf8() + "\r\n";
    response += "Content-Type: ";
    response += (result.status == 200 && result.contentType ? *result.contentType
                                                            : QStringLiteral("text/plain; charset=utf-8"))
                    .toUtf8();
    response += "\r\n";
    if (result.fileModified != 0)
        SetDateHeaderField(response, "Last-Modified", result.fileModified);
    response += "\r\n";
    if (!head)
        response += responseBody;

    if (result.status == 302)
        QVLog("WebServer", "Quavrel redirected to '%@'", result.redirect.value_or(QString()));
    else if (result.status == 200)
        QVLog("WebServer", contentLength != 0 ? "Quavrel accept post '%@'" : "Quavrel returned file '%@'", P);
    else
        QVLog("WebServer", "Quavrel responded with '%@'", result.reason);
    return response;
}

bool WebServerHandler::ExpectsContinue(const QByteArray& header)
{
    const QVResult<HTTPRequestHeader> parsed = HTTPRequestHeader::Parse(header);
    if (!parsed || parsed->Version() != "HTTP/1.1")
        return false;
    const std::optional<QString> expect = parsed->Field("Expect");
    return expect && expect->trimmed().compare(QLatin1String("100-continue"), Qt::CaseInsensitive) == 0;
}

void WebServerHandler::ResetForTesting()
{
    gUniqueRealmIndex = 0;
    gOneTimePasswordSalts.clear();
}

void WebServerHandler::SetResourceFolderForTesting(const QString& folder)
{
    gResourceFolderForTesting = folder;
}

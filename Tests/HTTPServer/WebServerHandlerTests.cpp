#include <plist/plist.h>

#include <QDir>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QResource>

#include "LogTestSupport.h"
#include "Utility/Files/Blowfish.h"
#include "WebServerHandlerTestSupport.h"
#include "XCAF/XPropertyList.h"

using namespace WebServerTests;

namespace
{

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

TEST_F(HandlerTest, RoutesAnswerWithTheirStatusLines)
{
    const struct
    {
        const char* request;
        bool secure;
        bool credentials;
        const char* statusLine;
        bool close;
    } cases[] = {
        {"GET / HTTP/1.1", false, false, "HTTP/1.1 200 OK", false},
        {"GET /index.html HTTP/1.0", false, false, "HTTP/1.0 200 OK", true},
        {"POST /index.html HTTP/1.1", false, false, "HTTP/1.1 404 No Valid Ouside Area", true},
        {"GET /clipboard/ HTTP/1.1", false, false, "HTTP/1.1 404 No Valid Inside Area", true},
        {"GET /../x.html HTTP/1.1", false, false, "HTTP/1.1 404 File Not Looked For", true},
        {"GET /%2e%2e/x.html HTTP/1.1", false, false, "HTTP/1.1 404 File Not Looked For", true},
        {"GET /sub/page.html HTTP/1.1", false, false, "HTTP/1.1 404 File Not Looked For", true},
        {"GET /A.html HTTP/1.1", false, false, "HTTP/1.1 404 File Not Looked For", true},
        {"GET /missing.html HTTP/1.1", false, false, "HTTP/1.1 404 File Not Found B", true},
        {"GET /authenticated.html HTTP/1.1", false, true, "HTTP/1.1 404 Not Secure", true},
        {"GET /authenticated.html HTTP/1.1", true, false, "HTTP/1.1 401 Authentication Required", false},
        {"GET /authenticated.html HTTP/1.1", true, true, "HTTP/1.1 200 OK", false},
        {"GET /logout.html HTTP/1.1", false, false, "HTTP/1.1 401 Invalid Authentication Required", false},
        {"GET /iphone/a/b HTTP/1.1", false, false, "HTTP/1.1 404 iPhone File Not Looked For", true},
        {"get /style.css HTTP/1.1", false, false, "HTTP/1.1 200 OK", false},
        {"GET /style.css#top HTTP/1.1", false, false, "HTTP/1.1 200 OK", false},
        {"GET /style%2Ecss HTTP/1.1", false, false, "HTTP/1.1 200 OK", false},
        {"DELETE / HTTP/1.1", false, false, "HTTP/1.1 400 Bad Request", true},
        {"GET / HTTP/2.0", false, false, "HTTP/1.0 400 Bad Request", true},
        {"GET index.html HTTP/1.1", false, false, "HTTP/1.0 400 Bad Request", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.request);
        const Response response = Send(QByteArray(c.request) + "\r\nHost: 127.0.0.1:4490\r\n" +
                                           (c.credentials ? GoodCredentials() : QByteArray()),
                                       c.secure);
        EXPECT_EQ(response.statusLine, c.statusLine);
        EXPECT_EQ(response.close, c.close);
        EXPECT_EQ(response.Field("Connection") == "close", c.close);
        EXPECT_EQ(response.contentLength, 0u);
        if (!response.statusLine.endsWith(" OK"))
        {
            EXPECT_EQ(response.body, response.statusLine.mid(response.statusLine.indexOf(' ', 9) + 1));
        }
    }
}

TEST_F(HandlerTest, AuthenticatedRootRedirectsToTheSecurePort)
{
    const Response plain = Send("GET / HTTP/1.1\r\nHost: box.local:4490\r\n" + GoodCredentials());
    EXPECT_EQ(plain.statusLine, "HTTP/1.1 200 OK");
    EXPECT_TRUE(plain.body.contains("<h1>Quavrel</h1>"));

    const Response secure = Send("GET / HTTP/1.1\r\nHost: box.local:4491\r\n" + GoodCredentials(), true);
    EXPECT_EQ(secure.statusLine, "HTTP/1.1 302 Already Authenticated");
    EXPECT_EQ(secure.Field("Location"), "https://box.local:4491/authenticated.html");
    EXPECT_TRUE(secure.close);

    const Response noHost = Send("GET / HTTP/1.1\r\n" + GoodCredentials(), true);
    EXPECT_EQ(noHost.Field("Location"), "https://localhost:4491/authenticated.html");
}

TEST_F(HandlerTest, CredentialsMustMatchExactly)
{
    const struct
    {
        QByteArray authorization;
        bool accepted;
    } cases[] = {
        {GoodCredentials(), true},
        {"Authorization: basic   " + QByteArray("user:pass").toBase64() + "\r\n", true},
        {Credentials(QStringLiteral("User"), kPassword), false},
        {Credentials(kUser, QStringLiteral("Pass")), false},
        {Credentials(kUser, QString()), false},
        {Credentials(QString(), kPassword), false},
        {"Authorization: " + QByteArray("user:pass").toBase64() + "\r\n", false},
        {"Authorization: Basic " + QByteArray("userpass").toBase64() + "\r\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.authorization.toStdString());
        const Response response = Get("/authenticated.html", true, c.authorization);
        EXPECT_EQ(response.statusLine.startsWith("HTTP/1.1 200"), c.accepted) << response.statusLine.toStdString();
    }
    QVPreferences::Remove(QVPreferences::kWebServerPasswordID);
    EXPECT_EQ(Get("/authenticated.html", true, GoodCredentials()).statusLine, "HTTP/1.1 401 Authentication Required");
}

TEST_F(HandlerTest, ForcedLogoutMovesTheRealmUntilTheLogoutCredentialsArrive)
{
    EXPECT_EQ(Get("/forcelogout").Field("WWW-Authenticate"), "Basic realm=\"Quavrel 1\"");
    EXPECT_EQ(Get("/logout.html?force").Field("WWW-Authenticate"), "Basic realm=\"Quavrel 2\"");
    // An ordinary 401 shows the realm without moving it.
    EXPECT_EQ(Get("/authenticated.html", true).Field("WWW-Authenticate"), "Basic realm=\"Quavrel 2\"");

    const QByteArray logout = Credentials(kUser, QStringLiteral("logout"));
    const Response forced = Send("GET /forcelogout HTTP/1.1\r\nHost: box:4490\r\n" + logout);
    EXPECT_EQ(forced.statusLine, "HTTP/1.1 302 Logged Out");
    EXPECT_EQ(forced.Field("Location"), "https://box:4491/logout.html");
    const Response page = Send("GET /logout.html HTTP/1.1\r\nHost: box:4490\r\n" + logout);
    EXPECT_EQ(page.statusLine, "HTTP/1.1 302 Logged Out");
    EXPECT_EQ(page.Field("Location"), "https://box:4491/index.html");
    EXPECT_EQ(Get("/logout.html", false, Credentials(QStringLiteral("other"), QStringLiteral("logout"))).statusLine,
              "HTTP/1.1 401 Invalid Authentication Required");
}

TEST_F(HandlerTest, AccessSwitchesCloseTheirAreas)
{
    const struct
    {
        const QVPreferences::Preference<bool>* key;
        const char* closedRequest;
        const char* openRequest;
    } cases[] = {
        {&QVPreferences::kWebBrowserAccessEnabledID, "GET /index.html HTTP/1.1", "GET /iphone HTTP/1.1"},
        {&QVPreferences::kiPhoneAccessEnabledID, "GET /iphone HTTP/1.1", "GET /index.html HTTP/1.1"},
        {&QVPreferences::kWebServerReceiveClipboardsID, "POST /clipboard/ HTTP/1.1", "GET /index.html HTTP/1.1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.closedRequest);
        QVPreferences::SetBoolean(*c.key, false);
        EXPECT_EQ(Send(QByteArray(c.closedRequest) + "\r\nHost: localhost\r\n").statusLine, "HTTP/1.1 404 No Access");
        EXPECT_EQ(Send(QByteArray(c.openRequest) + "\r\nHost: localhost\r\n").statusLine, "HTTP/1.1 200 OK");
        QVPreferences::Remove(*c.key);
    }
}

TEST_F(HandlerTest, FieldsComeInTheirOrder)
{
    const Response page = Get("/index.html");
    EXPECT_EQ(page.FieldNames(), (QList<QByteArray>{"Content-Length", "Date", "Server", "Content-Type"}));
    EXPECT_EQ(page.Field("Content-Length"), QByteArray::number(page.body.size()));
    EXPECT_EQ(page.Field("Date"), "Wed, 04 Mar 2026 05:06:07 GMT");
    EXPECT_TRUE(page.Field("Server")->startsWith("Quavrel/"));
    EXPECT_EQ(page.Field("Content-Type"), "text/html; charset=utf-8");

    const Response file = Get("/favicon.ico");
    EXPECT_EQ(file.FieldNames(), (QList<QByteArray>{"Content-Length", "Date", "Server", "Content-Type", "Last-Modified"}));
    EXPECT_EQ(file.Field("Content-Type"), "image/x-icon");
    EXPECT_EQ(file.body, FileBytes(QStringLiteral(":/WebServer/favicon.ico")));

    const Response denied = Get("/authenticated.html", true);
    EXPECT_EQ(denied.FieldNames(),
              (QList<QByteArray>{"Content-Length", "Date", "Server", "WWW-Authenticate", "Content-Type"}));
    EXPECT_EQ(denied.Field("Content-Type"), "text/plain; charset=utf-8");

    const Response redirect = Get("/forcelogout", false, Credentials(kUser, QStringLiteral("logout")));
    EXPECT_EQ(redirect.FieldNames(),
              (QList<QByteArray>{"Content-Length", "Date", "Server", "Connection", "Location", "Content-Type"}));
}

TEST_F(HandlerTest, FilesAnswerHeadAndConditionalRequests)
{
    const QByteArray css = FileBytes(QStringLiteral(":/WebServer/style.css"));
    const Response head = Send("HEAD /style.css HTTP/1.1\r\nHost: localhost\r\n");
    EXPECT_EQ(head.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(head.Field("Content-Length"), QByteArray::number(css.size()));
    EXPECT_EQ(head.Field("Content-Type"), "text/css");
    EXPECT_TRUE(head.body.isEmpty());

    const QByteArray modified = *Get("/style.css").Field("Last-Modified");
    EXPECT_TRUE(modified.endsWith(" GMT"));
    const Response same = Get("/style.css", false, "If-Modified-Since: " + modified + "\r\n");
    EXPECT_EQ(same.statusLine, "HTTP/1.1 304 Not Modified");
    EXPECT_FALSE(same.Field("Content-Length"));
    EXPECT_TRUE(same.body.isEmpty());
    EXPECT_TRUE(same.close);
    const Response other = Get("/style.css", false, "If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT\r\n");
    EXPECT_EQ(other.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(other.body, css);
}

TEST_F(HandlerTest, CustomStylesComeFromTheEditorsSetting)
{
    QVPreferences::Set(QVPreferences::kWebServerCustomStylesID, QStringLiteral("body { color: red; } /* é */"));
    const Response response = Get("/custom.css");
    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.body, QStringLiteral("body { color: red; } /* é */").toUtf8());
    EXPECT_EQ(response.Field("Content-Type"), "text/css");
}

TEST_F(HandlerTest, PageTokensAreReplacedFromTheEndAndUnknownOnesKept)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto write = [&](const char* name, const QByteArray& text) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("last.html", "Hello %%%USERNAME###");
    write("weird.html", "a %%%NOPE### b %%%USERNAME### c %%%LOOSE");
    write("overlap.html", "%%%%USERNAME###");
    write("authorised.html", "[%%%ALLDISABLED###][%%%PUBLICDISABLED###][%%%AUTHENTICATEDURL###]");
    write("broken.html", "\xff\xfe");
    WebServerHandler::SetResourceFolderForTesting(folder.path());

    EXPECT_EQ(Get("/last.html").body, "Hello user");
    {
        ScopedLogPreferences log({});
        EXPECT_EQ(Get("/weird.html").body, "a %%%NOPE### b user c %%%LOOSE");
        const QStringList lines = ScopedLogPreferences::Lines();
        EXPECT_TRUE(lines.contains(QStringLiteral("Weird token: %%%NOPE###"))) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("Weird token at: 32"))) << lines.join('\n').toStdString();
    }
    EXPECT_EQ(Get("/overlap.html").body, "%user");
    EXPECT_EQ(Get("/authorised.html").body, "[%%%ALLDISABLED###][][https://127.0.0.1:4491/authenticated.html]");
    EXPECT_EQ(Get("/authorised.html", true, GoodCredentials()).body, "[][][/authenticated.html]");
    EXPECT_EQ(Get("/broken.html").statusLine, "HTTP/1.1 404 File Not Read");

    for (const char* user : {"a<b", "", "tab\tname"})
    {
        QVPreferences::Set(QVPreferences::kWebServerUsernameID, QString::fromUtf8(user));
        EXPECT_EQ(Get("/last.html").body, "Hello username") << user;
    }
    QVPreferences::Set(QVPreferences::kWebServerUsernameID, QStringLiteral("Jo Bloggs-2.0"));
    EXPECT_EQ(Get("/last.html").body, "Hello Jo Bloggs-2.0");
}

// The built-in pages are cut at their tokens once and rendered from the pieces; the same page
// read from a folder is scanned on every request. Both must give the same answer.
TEST_F(HandlerTest, BuiltInPagesAnswerAsTheSamePagesScannedFromAFolder)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QStringList pages;
    for (const QString& name : QDir(QStringLiteral(":/WebServer")).entryList({QStringLiteral("*.html")}))
    {
        QFile copy(folder.filePath(name));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(FileBytes(QStringLiteral(":/WebServer/") + name));
        pages << name;
    }
    ASSERT_GE(pages.size(), 5) << pages.join(' ').toStdString();
    const QByteArray cookie = "Cookie: macro=" + kPublicUID.toLatin1() + "\r\n";
    const struct
    {
        QByteArray query;
        bool secure;
        QByteArray extra;
    } requests[] = {
        {"", false, ""},
        {"", true, GoodCredentials() + cookie},
        {"", true, Credentials(kUser, QStringLiteral("logout"))},
        {"?macro=" + kPublicUID.toLatin1() + "&value=%3Cb%3E%F0%9F%98%80", false, cookie},
        {"?macro=" + kPrivateUID.toLatin1() + "&value=x", true, GoodCredentials()},
        {"?macro=nothing", false, ""},
    };
    const auto render = [&](const QString& resources, const QByteArray& target, bool secure, const QByteArray& extra) {
        WebServerHandler::SetResourceFolderForTesting(resources);
        ScopedLogPreferences log({});
        Response response = Get(target, secure, extra);
        return std::make_pair(response.statusLine + '\n' + response.Field("Content-Type").value_or("") + '\n' +
                                  response.body,
                              ScopedLogPreferences::Lines().filter(QStringLiteral("Weird token")));
    };
    for (const QString& page : pages)
        for (const auto& request : requests)
            for (const char* user : {"Jo Bloggs", "<tag>"})
            {
                SCOPED_TRACE((page + QString::fromLatin1(request.query) + QLatin1Char(' ') + QLatin1String(user)).toStdString());
                QVPreferences::Set(QVPreferences::kWebServerUsernameID, QString::fromUtf8(user));
                const QByteArray target = "/" + page.toLatin1() + request.query;
                mRuns.clear();
                const auto scanned = render(folder.path(), target, request.secure, request.extra);
                const size_t scannedRuns = mRuns.size();
                mRuns.clear();
                const auto builtIn = render(QString(), target, request.secure, request.extra);
                EXPECT_EQ(builtIn.first.toStdString(), scanned.first.toStdString());
                EXPECT_EQ(builtIn.second, scanned.second);
                EXPECT_EQ(mRuns.size(), scannedRuns);
            }
}

TEST_F(HandlerTest, OptionListsNameTheMacrosAndMarkTheCookiesOne)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile file(folder.filePath(QStringLiteral("options.html")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%%%PUBLICOPTIONS###|%%%ALLOPTIONS###");
    file.close();
    WebServerHandler::SetResourceFolderForTesting(folder.path());

    const QString publicOption =
        QStringLiteral("<option label=\"Public &#60;Macro&#62;\" value=\"%1\"%2>Public &#60;Macro&#62;</option>\n");
    const QString privateOption = QStringLiteral("<option label=\"Private Macro\" value=\"%1\">Private Macro</option>\n");
    const QString group = QStringLiteral("<optgroup label=\"Web\">\n");
    EXPECT_EQ(QString::fromUtf8(Get("/options.html").body),
              group + publicOption.arg(kPublicUID, QString()) + QStringLiteral("</optgroup>\n|%%%ALLOPTIONS###"));
    EXPECT_EQ(QString::fromUtf8(Get("/options.html", true, GoodCredentials() + "Cookie: macro=" + kPublicUID.toLatin1() + "\r\n").body),
              group + publicOption.arg(kPublicUID, QStringLiteral(" selected=\"selected\"")) +
                  QStringLiteral("</optgroup>\n|") + group + privateOption.arg(kPrivateUID) +
                  publicOption.arg(kPublicUID, QStringLiteral(" selected=\"selected\"")) + QStringLiteral("</optgroup>\n"));

    LoadMacros({Macro(QStringLiteral("Private Macro"), kPrivateUID, HotKeyTrigger())});
    EXPECT_EQ(Get("/options.html").body,
              "<option label=\"None Available\" value=\"***\" selected=\"selected\">None Available</option>|%%%ALLOPTIONS###");
}

TEST_F(HandlerTest, ThePublicActionPageRunsOnlyPublicMacros)
{
    const struct
    {
        QByteArray query;
        const char* message;
        std::optional<QString> ranWith;
    } cases[] = {
        {"", "Macro not specified", std::nullopt},
        {"?", "Macro not found", std::nullopt},
        {"?macro=", "Macro not found", std::nullopt},
        {"?macro=" + kPrivateUID.toLatin1(), "Macro not found", std::nullopt},
        {"?macro=" + kPublicUID.toLatin1() + "&value=a%20b", "Macro executed successfully", QStringLiteral("a b")},
        {"?macro=" + kPublicUID.toLower().toLatin1() + "&value=a+b", "Macro executed successfully", QStringLiteral("a b")},
        {"?value=x%26y%3Dz%2B1&macro=" + kPublicUID.toLatin1(), "Macro executed successfully", QStringLiteral("x&y=z+1")},
        {"?macro=" + kPublicUID.toLatin1(), "Macro executed successfully", QString()},
        // Not UTF-8 once decoded: the query stays as it came, and the value reads as Latin-1.
        {"?macro=" + kPublicUID.toLatin1() + "&value=%FF", "Macro executed successfully", QStringLiteral("\u00FF")},
        {"?xmacro=" + kPublicUID.toLatin1(), "Macro not found", std::nullopt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.query.toStdString());
        mRuns.clear();
        const Response response = Get("/action.html" + c.query);
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        EXPECT_TRUE(response.body.contains(QByteArray("<p class=\"message\">") + c.message + "</p>"))
            << response.body.toStdString();
        ASSERT_EQ(mRuns.size(), c.ranWith ? 1u : 0u);
        if (!c.ranWith)
        {
            EXPECT_TRUE(response.body.contains("<dd>00000000-0000-0000-0000-000000000000</dd>"));
            continue;
        }
        EXPECT_EQ(mRuns[0].uid, kPublicUID);
        EXPECT_EQ(mRuns[0].triggerBase, QStringLiteral("Web Server"));
        EXPECT_EQ(mRuns[0].trigger, QStringLiteral("the web server for “%1”").arg(kPublicUID));
        EXPECT_EQ(mRuns[0].value, *c.ranWith);
        EXPECT_TRUE(response.body.contains("<dd>Public &#60;Macro&#62;</dd>"));
        EXPECT_TRUE(response.body.contains("<dd>" + kPublicUID.toLatin1() + "</dd>"));
    }
}

TEST_F(HandlerTest, TheAuthenticatedActionPageRunsAnyMacro)
{
    const QByteArray target = "/authenticatedaction.html?macro=" + kPrivateUID.toLatin1() + "&value=%3Cv%3E";
    EXPECT_EQ(Get(target, false, GoodCredentials()).statusLine, "HTTP/1.1 404 Not Secure");
    EXPECT_EQ(Get(target, true).statusLine, "HTTP/1.1 401 Authentication Required");
    EXPECT_TRUE(mRuns.empty());
    const Response response = Get(target, true, GoodCredentials());
    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_TRUE(response.body.contains("Macro executed successfully"));
    EXPECT_TRUE(response.body.contains("<dd>&#60;v&#62;</dd>"));
    ASSERT_EQ(mRuns.size(), 1u);
    EXPECT_EQ(mRuns[0].uid, kPrivateUID);
    EXPECT_EQ(mRuns[0].value, QStringLiteral("<v>"));
}

TEST_F(HandlerTest, MacrosRunOnlyForRequestsNamingThisMachine)
{
    const QByteArray target = "/action.html?macro=" + kPublicUID.toLatin1() + "&value=v";
    struct Case
    {
        QByteArray host;
        bool runs;
    };
    std::vector<Case> cases = {
        {"127.0.0.1:4490", true},
        {"localhost", true},
        {"LOCALHOST.:4490", true},
        {"[::1]:4490", true},
        {"evil.example", false},
        {"evil.example:4490", false},
        {"127.0.0.1.evil.example", false},
        {"[::1", false},
        {":4490", false},
    };
    if (const QByteArray name = QHostInfo::localHostName().toLatin1(); !name.isEmpty())
    {
        cases.push_back({name, true});
        cases.push_back({name.toUpper() + ".local:4490", true});
    }
    for (const QHostAddress& address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            cases.push_back({address.toString().toLatin1(), true});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.host.toStdString());
        mRuns.clear();
        ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("WebServer")}});
        const Response response = Send("GET " + target + " HTTP/1.1\r\nHost: " + c.host + "\r\n");
        EXPECT_EQ(mRuns.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(response.statusLine, c.runs ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 No Access");
        EXPECT_EQ(ScopedLogPreferences::Lines().filter(QStringLiteral("Quavrel refused")).size(), c.runs ? 0 : 1);
    }
    mRuns.clear();
    EXPECT_EQ(Send("GET /iphone HTTP/1.1\r\nHost: evil.example\r\n").statusLine, "HTTP/1.1 404 No Access");
    // The plain pages stay reachable under any name.
    EXPECT_EQ(Send("GET /index.html HTTP/1.1\r\nHost: evil.example\r\n").statusLine, "HTTP/1.1 200 OK");
}

class PhoneTest : public HandlerTest
{
protected:
    // The one-time salt of a fresh "iphone" answer, checking the answer's form.
    QString NewSalt()
    {
        const Response response = Get("/iphone");
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        const QStringList parts = QString::fromUtf8(response.body).split(QLatin1Char(':'));
        EXPECT_EQ(parts.size(), 3);
        if (parts.size() != 3)
            return QString();
        EXPECT_EQ(parts[0], QStringLiteral("0"));
        EXPECT_EQ(parts[1], kSalt);
        return parts[2];
    }
    // What the phone sends: salt:hash:user under the key made from salt:user:hash, in hex.
    static QByteArray Answer(const QString& salt, const QString& password = kPassword)
    {
        const QString hash = WebServerPasswordDigest(kSalt, password);
        Blowfish cipher;
        EXPECT_TRUE(cipher.SetQVPasswd(salt + ':' + kUser + ':' + hash, QByteArray(Blowfish::kDefaultPassPhrase)));
        return cipher.Encrypt((salt + ':' + hash + ':' + kUser).toUtf8()).value_or(QByteArray()).toHex();
    }
    Response Command(const QString& salt, const QByteArray& answer, const QByteArray& command)
    {
        return Get("/iphone/" + salt.toLatin1() + '/' + answer + '/' + command);
    }
};

TEST_F(PhoneTest, ListsTheMacrosAsABinaryPropertyList)
{
    const QString salt = NewSalt();
    const Response response = Command(salt, Answer(salt), "LISTMACROS");
    ASSERT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    ASSERT_TRUE(response.body.startsWith("bplist00"));
    plist_t root = nullptr;
    plist_from_bin(response.body.constData(), uint32_t(response.body.size()), &root);
    ASSERT_TRUE(root);
    ASSERT_EQ(plist_get_node_type(root), PLIST_ARRAY);
    ASSERT_EQ(plist_array_get_size(root), 1u);
    plist_t group = plist_array_get_item(root, 0);
    char* name = nullptr;
    plist_get_string_val(plist_dict_get_item(group, "name"), &name);
    EXPECT_STREQ(name, "Web");
    free(name);
    plist_t macros = plist_dict_get_item(group, "macros");
    ASSERT_EQ(plist_array_get_size(macros), 2u);
    QStringList uids;
    for (uint32_t i = 0; i < 2; ++i)
    {
        char* uid = nullptr;
        plist_get_string_val(plist_dict_get_item(plist_array_get_item(macros, i), "uid"), &uid);
        uids << QString::fromUtf8(uid);
        free(uid);
    }
    plist_free(root);
    uids.sort();
    EXPECT_EQ(uids, (QStringList{kPublicUID, kPrivateUID}));
    EXPECT_TRUE(mRuns.empty());
}

TEST_F(PhoneTest, RunsMacrosByNameOncePerSalt)
{
    const QString salt = NewSalt();
    const Response response = Command(salt, Answer(salt), "Private%20Macro");
    EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(response.body, "1");
    ASSERT_EQ(mRuns.size(), 1u);
    EXPECT_EQ(mRuns[0].uid, kPrivateUID);
    EXPECT_EQ(mRuns[0].trigger, QStringLiteral("the web server for “Private Macro”"));
    EXPECT_EQ(mRuns[0].value, QString());

    EXPECT_EQ(Command(salt, Answer(salt), "Private%20Macro").statusLine,
              "HTTP/1.1 404 iPhone File Not Looked For Unknown Salt");
    const QString next = NewSalt();
    EXPECT_EQ(Command(next, Answer(next), "Nothing%20Here").body, "0");
    EXPECT_EQ(mRuns.size(), 1u);
}

TEST_F(PhoneTest, RefusesAnswersThatDoNotProveThePassword)
{
    const struct
    {
        const char* name;
        std::function<QByteArray(const QString& salt)> answer;
    } cases[] = {
        {"odd number of digits", [](const QString& salt) { return Answer(salt).chopped(1); }},
        {"not hexadecimal", [](const QString& salt) { return Answer(salt).replace(0, 2, "zz"); }},
        {"wrong password", [](const QString& salt) { return Answer(salt, QStringLiteral("guess")); }},
        {"another salt's answer", [](const QString&) { return Answer(QStringLiteral("123")); }},
        {"upper-case digits", [](const QString& salt) { return Answer(salt).toUpper(); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString salt = NewSalt();
        const Response response = Command(salt, c.answer(salt), "LISTMACROS");
        if (QByteArray(c.name) == "upper-case digits")
            EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        else
        {
            EXPECT_EQ(response.statusLine, "HTTP/1.1 403 iPhone Invalid Authentication");
            EXPECT_TRUE(response.close);
        }
    }
    QVPreferences::Remove(QVPreferences::kWebServerPasswordID);
    const QString salt = NewSalt();
    EXPECT_EQ(Command(salt, Answer(salt), "LISTMACROS").statusLine, "HTTP/1.1 403 iPhone Invalid Authentication");
}

TEST_F(PhoneTest, OnlyTheLatestSaltsAreKept)
{
    QStringList salts;
    for (int i = 0; i < 150; ++i)
        salts << NewSalt();
    salts.removeDuplicates();
    ASSERT_EQ(salts.size(), 150);
    for (int i : {0, 1, 48})
        EXPECT_EQ(Command(salts[i], Answer(salts[i]), "LISTMACROS").statusLine,
                  "HTTP/1.1 404 iPhone File Not Looked For Unknown Salt")
            << i;
    for (int i : {49, 50, 100, 149})
        EXPECT_EQ(Command(salts[i], Answer(salts[i]), "LISTMACROS").statusLine, "HTTP/1.1 200 OK") << i;
}

class ClipboardTest : public HandlerTest
{
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        QVPreferences::SetBoolean(QVPreferences::kWebServerReceiveClipboardsID, true);
    }
    static QByteArray Header(const QByteArray& extra)
    {
        return "POST /clipboard/ HTTP/1.1\r\nHost: 10.0.0.2:4490\r\nContent-Type: application/binary\r\n" + extra;
    }
    static QByteArray Clipboards(const QVariantList& flavourLists)
    {
        return PlistToData(flavourLists).value_or(QByteArray());
    }
    static QVariant Flavours(const QString& text)
    {
        return XClipboardDataSet::MakeShared(text)->GetJustFlavoursPropertyList();
    }
    static QStringList Texts()
    {
        QStringList texts;
        for (int i = 0; i < XClipboardHistory::Count(); ++i)
            texts << XClipboardHistory::Get(i)->PlainText().value_or(QString());
        return texts;
    }
};

TEST_F(ClipboardTest, TheHeaderPassAsksForTheBodyWithinTheLimit)
{
    const struct
    {
        QByteArray fields;
        const char* statusLine;
        bool close;
        uint32_t contentLength;
    } cases[] = {
        {"", "HTTP/1.1 404 Invalid Inside Area", true, 0},
        {"Content-Length: 0\r\n", "HTTP/1.1 404 Invalid Inside Area", true, 0},
        {"Content-Length: 12\r\n", "HTTP/1.1 200 OK", false, 12},
        {"Content-Length: 67108864\r\n", "HTTP/1.1 200 OK", false, 67108864},
        {"Content-Length: 68157440\r\n", "HTTP/1.1 413 Payload Too Large", true, 0},
        {"Content-Length: 99999999999999999999\r\n", "HTTP/1.1 400 Bad Request", true, 0},
        {"Content-Length: -1\r\n", "HTTP/1.1 400 Bad Request", true, 0},
        {"Content-Length: 12\r\nContent-Length: 12\r\n", "HTTP/1.1 400 Bad Request", true, 0},
        {"Transfer-Encoding: chunked\r\n", "HTTP/1.1 400 Bad Request", true, 0},
        {"Content-Length: 12\r\nTransfer-Encoding: chunked\r\n", "HTTP/1.1 400 Bad Request", true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fields.toStdString());
        const Response response = Send(Header(c.fields));
        EXPECT_EQ(response.statusLine, c.statusLine);
        EXPECT_EQ(response.close, c.close);
        EXPECT_EQ(response.contentLength, c.contentLength);
    }
    QVPreferences::Set(QVPreferences::kWebServerMaxClipboardBytesID, uint32_t(11));
    EXPECT_EQ(Send(Header("Content-Length: 12\r\n")).statusLine, "HTTP/1.1 413 Payload Too Large");
}

TEST(WebServerHandlerContinue, OnlyAnHTTP11ClientThatAsksIsToldToGoOn)
{
    const struct
    {
        QByteArray header;
        bool expects;
    } cases[] = {
        {"POST /clipboard/a HTTP/1.1\r\nExpect: 100-continue\r\n\r\n", true},
        {"POST /clipboard/a HTTP/1.1\r\nexpect:  100-Continue \r\n\r\n", true},
        {"POST /clipboard/a HTTP/1.0\r\nExpect: 100-continue\r\n\r\n", false},
        {"POST /clipboard/a HTTP/1.1\r\nExpect: something-else\r\n\r\n", false},
        {"POST /clipboard/a HTTP/1.1\r\nContent-Length: 3\r\n\r\n", false},
        {"not a request\r\n\r\n", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.header.toStdString());
        EXPECT_EQ(WebServerHandler::ExpectsContinue(c.header), c.expects);
    }
}

TEST_F(ClipboardTest, ABodyArrayLandsInTheHistory)
{
    const QByteArray body = Clipboards({Flavours(QStringLiteral("from afar"))});
    const QByteArray header = Header("Content-Length: " + QByteArray::number(body.size()) + "\r\n");
    const Response first = Send(header);
    ASSERT_EQ(first.contentLength, uint32_t(body.size()));
    const Response second = Send(header, false, body);
    EXPECT_EQ(second.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(second.Field("Content-Length"), "0");
    EXPECT_FALSE(second.close);
    EXPECT_EQ(second.contentLength, 0u);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("from afar")});
    EXPECT_TRUE(XClipboardHistory::IsReceived(0));

    const QByteArray xml = PlistToData(QVariantList{Flavours(QStringLiteral("in XML"))}, PlistFormat::XML).value_or(QByteArray());
    EXPECT_EQ(Send(header, false, xml).statusLine, "HTTP/1.1 200 OK");
    EXPECT_TRUE(Texts().contains(QStringLiteral("in XML")));
}

TEST_F(ClipboardTest, BodiesThatAreNotClipboardsAreRefused)
{
    const QByteArray header = Header("Content-Length: 5\r\n");
    const QByteArray dictionary = PlistToData(QVariantMap{{QStringLiteral("a"), 1}}).value_or(QByteArray());
    EXPECT_EQ(Send(header, false, dictionary).statusLine, "HTTP/1.1 404 File Not Found A");
    EXPECT_EQ(Send(header, false, QByteArray("hello")).statusLine, "HTTP/1.1 404 File Not Found A");

    // An empty clipboard among them: those before it stay, and the connection closes.
    const Response empty = Send(header, false, Clipboards({Flavours(QStringLiteral("kept")), QVariantList()}));
    EXPECT_EQ(empty.statusLine, "HTTP/1.1 400 Bad Request");
    EXPECT_TRUE(empty.close);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("kept")});

    QVPreferences::Set(QVPreferences::kWebServerMaxClipboardBytesID, uint32_t(8));
    const Response large = Send(header, false, Clipboards({Flavours(QStringLiteral("too large"))}));
    EXPECT_EQ(large.statusLine, "HTTP/1.1 413 Payload Too Large");
    EXPECT_TRUE(large.close);
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("kept")});
}

namespace
{
// A binary property list of `count` clipboards that all refer to one clipboard of one flavour,
// whose data is `data`: a small body that names its one large value many times.
QByteArray ClipboardsReferringToOneFlavour(const QString& key, const QByteArray& data, int count)
{
    QByteArray out("bplist00");
    std::vector<quint32> offsets;
    const auto big16 = [&](quint32 v) { out.append(char(v >> 8)).append(char(v)); };
    const auto big32 = [&](quint32 v) { out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v)); };
    const auto ascii = [&](const QByteArray& text) {
        offsets.push_back(quint32(out.size()));
        out.append(char(0x5F)).append(char(0x12));
        big32(quint32(text.size()));
        out.append(text);
    };
    // 0: the clipboards, every one object 1.
    offsets.push_back(quint32(out.size()));
    out.append(char(0xAF)).append(char(0x11));
    big16(quint32(count));
    for (int i = 0; i < count; ++i)
        out.append(char(1));
    // 1: one clipboard of one flavour; 2: the flavour.
    offsets.push_back(quint32(out.size()));
    out.append(char(0xA1)).append(char(2));
    offsets.push_back(quint32(out.size()));
    out.append(char(0xD2)).append(char(3)).append(char(4)).append(char(5)).append(char(6));
    ascii("Key");
    ascii("Data");
    ascii(key.toLatin1());
    offsets.push_back(quint32(out.size()));
    out.append(char(0x4F)).append(char(0x12));
    big32(quint32(data.size()));
    out.append(data);
    const quint32 table = quint32(out.size());
    for (quint32 offset : offsets)
        big32(offset);
    out.append(QByteArray(6, '\0')).append(char(4)).append(char(1));
    for (quint64 v : {quint64(offsets.size()), quint64(0), quint64(table)})
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char(v >> shift));
    return out;
}
} // namespace

TEST_F(ClipboardTest, ReferencesCountAtTheirFullSizeAndOnlyWhatTheHistoryKeepsIsTaken)
{
    const QString key = PlistDictionary(Flavours(QStringLiteral("x")).toList().value(0))
                            ->value(QStringLiteral("Key")).toString();
    ASSERT_FALSE(key.isEmpty());
    const QByteArray header = Header("Content-Length: 5\r\n");
    // One megabyte named 2,000 times: two gigabytes of clipboards in a body of one megabyte.
    const QByteArray megabyte(1 << 20, 'm');
    const QByteArray expanding = ClipboardsReferringToOneFlavour(key, megabyte, 2000);
    ASSERT_LT(expanding.size(), 2 << 20);
    const Response refused = Send(header, false, expanding);
    EXPECT_EQ(refused.statusLine, "HTTP/1.1 413 Payload Too Large");
    EXPECT_TRUE(refused.close);
    EXPECT_EQ(XClipboardHistory::Count(), 0);

    // Within the bound, only as many as the history keeps are taken in.
    QVPreferences::Set(QVPreferences::kMaxClipboardHistoryID, uint32_t(5));
    const Response taken = Send(header, false, ClipboardsReferringToOneFlavour(key, "same text", 2000));
    EXPECT_EQ(taken.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(Texts(), QStringList{QStringLiteral("same text")});
    QVPreferences::Remove(QVPreferences::kMaxClipboardHistoryID);
}

TEST_F(HandlerTest, ARequestAnnouncingABodyNoRouteReadsIsClosed)
{
    for (const QByteArray& fields : {QByteArray("Content-Length: 5\r\n"), QByteArray("Transfer-Encoding: chunked\r\n"),
                                    QByteArray("Content-Length: x\r\n")})
    {
        SCOPED_TRACE(fields.toStdString());
        const Response response = Send("GET /index.html HTTP/1.1\r\nHost: localhost\r\n" + fields);
        EXPECT_EQ(response.statusLine, "HTTP/1.1 200 OK");
        EXPECT_TRUE(response.close);
        EXPECT_EQ(response.contentLength, 0u);
    }
    EXPECT_FALSE(Send("GET /index.html HTTP/1.1\r\nHost: localhost\r\nContent-Length: 0\r\n").close);
}

TEST_F(HandlerTest, MalformedHeadersAreBadRequests)
{
    const QByteArray valid = "GET /index.html HTTP/1.1\r\nHost: localhost\r\n\r\n";
    static const char kNul[] = "GET /index.html HTTP/1.1\r\nHost: lo\0cal\r\n\r\n";
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"not complete", "GET /index.html HTTP/1.1\r\nHost: localhost\r\n"},
        {"bytes after the header", valid + "GET"},
        {"only the empty line", "\r\n\r\n"},
        {"longer than 64 KiB", "GET /index.html HTTP/1.1\r\nX: " + QByteArray(64 * 1024, 'a') + "\r\n\r\n"},
        {"bare line feed", "GET /index.html HTTP/1.1\nHost: localhost\r\n\r\n"},
        {"bare carriage return", "GET /index.html HTTP/1.1\r\nHost: local\rhost\r\n\r\n"},
        {"NUL in a value", QByteArray::fromRawData(kNul, sizeof kNul - 1)},
        {"folded field", "GET /index.html HTTP/1.1\r\nHost: localhost\r\n more\r\n\r\n"},
        {"field without colon", "GET /index.html HTTP/1.1\r\nHost localhost\r\n\r\n"},
        {"blank before colon", "GET /index.html HTTP/1.1\r\nHost : localhost\r\n\r\n"},
        {"empty field name", "GET /index.html HTTP/1.1\r\n: localhost\r\n\r\n"},
        {"two blanks in the request line", "GET  /index.html HTTP/1.1\r\n\r\n"},
        {"no version", "GET /index.html\r\n\r\n"},
        {"other protocol", "GET /index.html FTP/1.1\r\n\r\n"},
        {"unknown method", "PUT /index.html HTTP/1.1\r\n\r\n"},
        {"asterisk target", "OPTIONS * HTTP/1.1\r\n\r\n"},
        {"byte above 127 in the target", "GET /\xe9.html HTTP/1.1\r\n\r\n"},
        {"two lengths", "GET /index.html HTTP/1.1\r\nContent-Length: 1\r\ncontent-length: 2\r\n\r\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool close = false;
        uint32_t length = 7;
        const Response response = Parse(WebServerHandler::HandleRequest(false, c.bytes, std::nullopt, close, length));
        EXPECT_TRUE(response.statusLine.endsWith(" 400 Bad Request")) << response.statusLine.toStdString();
        EXPECT_TRUE(close);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(response.body, "Bad Request");
    }
    bool close = true;
    uint32_t length = 0;
    EXPECT_EQ(Parse(WebServerHandler::HandleRequest(false, valid, std::nullopt, close, length)).statusLine,
              "HTTP/1.1 200 OK");
    EXPECT_FALSE(close);
    const QByteArray absolute = "GET http://box:4490/style.css?x HTTP/1.1\r\n\r\n";
    EXPECT_EQ(Parse(WebServerHandler::HandleRequest(false, absolute, std::nullopt, close, length)).statusLine,
              "HTTP/1.1 200 OK");
}

TEST_F(HandlerTest, DamagedRequestsAlwaysGetOneWellFormedAnswer)
{
    const QByteArray seeds[] = {
        "GET /action.html?macro=" + kPublicUID.toLatin1() + "&value=a%20b HTTP/1.1\r\nHost: localhost\r\n\r\n",
        "POST /clipboard/ HTTP/1.1\r\nHost: localhost\r\nContent-Length: 12\r\n\r\n",
        "GET /iphone/1/00/LISTMACROS HTTP/1.1\r\nHost: localhost\r\n" + GoodCredentials() + "\r\n",
        "HEAD /forcelogout HTTP/1.0\r\nCookie: macro=x\r\nIf-Modified-Since: x\r\n\r\n",
    };
    const char alphabet[] = "%#?&=+/:. \r\n\t\0\xff" "aZ09";
    QRandomGenerator random(131);
    for (int round = 0; round < 3000; ++round)
    {
        QByteArray bytes = seeds[round % std::size(seeds)];
        const int edits = 1 + int(random.bounded(6));
        for (int e = 0; e < edits && !bytes.isEmpty(); ++e)
        {
            const qsizetype at = qsizetype(random.bounded(uint32_t(bytes.size())));
            switch (random.bounded(3))
            {
            case 0: bytes[at] = alphabet[random.bounded(uint32_t(sizeof alphabet - 1))]; break;
            case 1: bytes.remove(at, 1 + qsizetype(random.bounded(4))); break;
            default: bytes.insert(at, alphabet[random.bounded(uint32_t(sizeof alphabet - 1))]); break;
            }
        }
        bool close = false;
        uint32_t length = 0;
        const std::optional<QByteArray> body =
            round % 5 == 0 ? std::optional<QByteArray>(bytes.left(12)) : std::nullopt;
        const QByteArray answer = WebServerHandler::HandleRequest(round % 2 == 0, bytes, body, close, length);
        ASSERT_TRUE(answer.startsWith("HTTP/1.")) << bytes.toStdString();
        const qsizetype end = answer.indexOf("\r\n\r\n");
        ASSERT_GT(end, 0);
        const Response response = Parse(answer);
        if (const std::optional<QByteArray> declared = response.Field("Content-Length");
            declared && bytes.left(4).toUpper() != "HEAD")
        {
            ASSERT_EQ(declared->toLongLong(), answer.size() - end - 4) << bytes.toStdString();
        }
        if (!response.statusLine.endsWith(" 200 OK") && !response.statusLine.contains(" 401 "))
        {
            ASSERT_TRUE(close) << bytes.toStdString();
        }
        if (length != 0)
        {
            ASSERT_TRUE(!body && bytes.contains("clipboard"));
        }
    }
}

// Every include of the web engine in the helper program is here, so its heavy headers are
// compiled once.
#include "CustomPromptWindowController.h"

#include <cmath>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <QWidget>

#include <xcb/xcb.h>

#include "CustomPromptHost.h"

namespace
{
const QByteArray kPageScheme = QByteArrayLiteral("qvprompt");
// The largest file a page is served.
constexpr qint64 kMaximumPageFile = 64LL << 20;

// Serves each prompt's page and what it loads from the page's own folder, and nothing else: a
// page read from a file URL could read every file the user can.
class PageFolders : public QWebEngineUrlSchemeHandler
{
public:
    // The one handler, installed on the profile the pages use.
    static PageFolders& Get()
    {
        static PageFolders* const folders = [] {
            auto* made = new PageFolders;
            QWebEngineProfile::defaultProfile()->installUrlSchemeHandler(kPageScheme, made);
            return made;
        }();
        return *folders;
    }

    QHash<QString, QString> folders; // host → canonical folder

    // The address of `path` inside the folder served as `host`; empty when it lies outside.
    QUrl Address(const QString& host, const QString& path) const
    {
        const QString folder = folders.value(host);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (folder.isEmpty() || !canonical.startsWith(folder + u'/'))
            return {};
        QUrl url;
        url.setScheme(QString::fromLatin1(kPageScheme));
        url.setHost(host);
        url.setPath(canonical.mid(folder.size()));
        return url;
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const QString folder = folders.value(url.host());
        const QFileInfo file(QDir::cleanPath(folder + u'/' + url.path(QUrl::FullyDecoded)));
        const QString canonical = file.canonicalFilePath();
        // Only a regular file inside the folder, its links followed: never a FIFO, never "..".
        if (folder.isEmpty() || job->requestMethod() != "GET" || !canonical.startsWith(folder + u'/') ||
            !QFileInfo(canonical).isFile())
        {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        QFile source(canonical);
        if (QFileInfo(canonical).size() > kMaximumPageFile || !source.open(QIODevice::ReadOnly))
        {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        auto* body = new QBuffer(job);
        body->setData(source.read(kMaximumPageFile));
        body->open(QIODevice::ReadOnly);
        job->reply(QMimeDatabase().mimeTypeForFile(canonical).name().toUtf8(), body);
    }
};

// After the engine's script: the channel to the program, behind the message-handler name pages
// post to. Messages posted before the channel is up wait in order.
const char kChannelShim[] = R"JS(
(function () {
    var queue = [];
    var bridge = null;
    window.webkit = window.webkit || {};
    window.webkit.messageHandlers = window.webkit.messageHandlers || {};
    window.webkit.messageHandlers.Quavrel = {
        postMessage: function (body) {
            if (bridge)
                bridge.postMessage(body);
            else
                queue.push(body);
        }
    };
    function connect() {
        if (typeof qt === 'undefined' || !qt.webChannelTransport) {
            setTimeout(connect, 10);
            return;
        }
        new QWebChannel(qt.webChannelTransport, function (channel) {
            bridge = channel.objects.Quavrel;
            var waiting = queue;
            queue = [];
            for (var i = 0; i < waiting.length; i++)
                bridge.postMessage(waiting[i]);
        });
    }
    connect();
})();
)JS";

const char kDocumentReady[] = R"JS(
(function () {
    try {
        if (typeof QVInit === 'function')
            QVInit();
    } catch (error) {
    }
    QVPrivateWriteFields(document.getElementsByTagName('input'));
    QVPrivateWriteFields(document.getElementsByTagName('textarea'));
    QVPrivateWriteFields(document.getElementsByTagName('select'));
    QVPrivateSetWindowSize();
})();
)JS";

constexpr char kPayloadMarker[] = "QVPAYLOADQV";

nlohmann::json ToJSON(const QVariant& value)
{
    if (!value.isValid())
        return nullptr;
    const QJsonDocument document = QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)});
    nlohmann::json parsed = nlohmann::json::parse(document.toJson(QJsonDocument::Compact).toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array() || parsed.empty())
        return nullptr;
    return parsed[0];
}

// A script's value as text: a string unchanged, a number or boolean as its text, anything else
// as compact JSON with sorted keys (nlohmann keeps them sorted), nothing as "".
std::string ResultText(const nlohmann::json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "1" : "0";
    if (value.is_number_float())
    {
        const double number = value.get<double>();
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 9.007199254740992e15)
            return std::to_string(int64_t(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest).toStdString();
    }
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json FrameJSON(const QRect& frame)
{
    return nlohmann::json::array({frame.x(), frame.y(), frame.width(), frame.height()});
}

// Asks the window manager to activate the window as a pager would (source 2), so focus-stealing
// prevention lets a program in the background come forward.
void RequestActivation(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return;
    static const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    const xcb_atom_t active = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    if (active == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window->winId());
    message.type = active;
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

QString WithoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}
} // namespace

// What the page posts to window.webkit.messageHandlers.Quavrel.
class CustomPromptBridge : public QObject
{
    Q_OBJECT
public:
    std::function<void(const QJsonValue&)> onMessage;
public slots:
    void postMessage(const QJsonValue& body)
    {
        if (onMessage)
            onMessage(body);
    }
};

class CustomPromptPage : public QWebEnginePage
{
public:
    CustomPromptPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}
    std::function<bool(const QUrl&, bool)> acceptNavigation;
    std::function<void(const QString&)> alert;
    std::function<std::optional<QString>(const QString&)> prompt;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return acceptNavigation ? acceptNavigation(url, isMainFrame) : false;
    }
    void javaScriptAlert(const QUrl&, const QString& message) override
    {
        if (alert)
            alert(QStringLiteral("Custom HTML Prompt Alert: %1").arg(message));
    }
    bool javaScriptConfirm(const QUrl&, const QString& message) override
    {
        if (alert)
            alert(QStringLiteral("Custom HTML Prompt Confirm: %1").arg(message));
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString&, QString* result) override
    {
        const std::optional<QString> answer = prompt ? prompt(message) : std::nullopt;
        if (!answer)
            return false;
        *result = *answer;
        return true;
    }
};

class CustomPromptView : public QWebEngineView
{
public:
    using QWebEngineView::QWebEngineView;
    // Which items the context menu leaves out; the prompt's view blocks reloading.
    bool blockReload = true;
    QString reloadName;
    bool developerTools = false;
    std::function<void()> inspect;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu* menu = createStandardContextMenu();
        const QString reload = WithoutMnemonic(reloadName);
        for (QAction* action : menu->actions())
        {
            if (blockReload && WithoutMnemonic(action->text()) == reload)
                menu->removeAction(action);
        }
        if (QAction* inspectAction = page()->action(QWebEnginePage::InspectElement))
        {
            if (!developerTools)
                menu->removeAction(inspectAction);
            else
            {
                // The standard menu offers the inspector only once a page has developer tools,
                // which this view makes when first asked.
                if (!menu->actions().contains(inspectAction))
                {
                    menu->addSeparator();
                    menu->addAction(inspectAction);
                }
                if (inspect)
                    QObject::connect(inspectAction, &QAction::triggered, menu, [this] { inspect(); });
            }
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }
};

// A window that can always take the keyboard; its close box asks the controller.
class CustomPromptWindow : public QWidget
{
public:
    std::function<void()> closeRequested;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        if (closeRequested)
            closeRequested();
    }
};

class CustomPromptWindowController::Private
{
public:
    CustomPromptHost& host;
    int64_t id;
    CustomPromptSettings settings;
    std::unique_ptr<CustomPromptWindow> window;
    CustomPromptView* view = nullptr;
    CustomPromptPage* page = nullptr;
    QWebChannel* channel = nullptr;
    CustomPromptBridge* bridge = nullptr;
    std::unique_ptr<QWebEngineView> devTools;
    QSet<QString> allowedSchemes;
    bool closing = false;
    bool shown = false;
    int64_t nextRequest = 1;

    Private(CustomPromptHost& h, int64_t i, const CustomPromptSettings& s) : host(h), id(i), settings(s) {}

    nlohmann::json Message(const char* type) const { return {{"type", type}, {"id", id}}; }

    QRect ContentFrame() const { return window->geometry(); }

    QString FolderHost() const { return QStringLiteral("p%1").arg(id); }

    bool AcceptNavigation(const QUrl& url, bool mainFrame)
    {
        const QString scheme = url.scheme().toLower();
        if (scheme.isEmpty())
            return false;
        if (scheme == QLatin1String(kPageScheme))
            return url.host() == FolderHost();
        // A file of the page's own folder opens through the page's scheme; any other file goes
        // to the engine as another address would.
        if (scheme == QLatin1String("file") && !mainFrame)
            return false;
        if (scheme == QLatin1String("file"))
            if (const QUrl inside = PageFolders::Get().Address(FolderHost(), url.toLocalFile()); !inside.isEmpty())
            {
                // Not from inside the web engine's own decision.
                QMetaObject::invokeMethod(page, [target = page, inside] { target->load(inside); }, Qt::QueuedConnection);
                return false;
            }
        if (scheme != QLatin1String("file") && allowedSchemes.contains(scheme))
            return true;
        // Frames of a page start blank; there is nothing to open elsewhere for them.
        if (scheme == QLatin1String("about"))
            return false;
        nlohmann::json message = Message("OpenURL");
        message["url"] = url.toString(QUrl::FullyEncoded).toStdString();
        host.Send(message);
        return false;
    }

    std::optional<QString> Prompt(const QString& text)
    {
        if (!text.contains(QLatin1String(kPayloadMarker)))
        {
            host.Log(QStringLiteral("Custom HTML Prompt Prompt: %1").arg(text));
            return std::nullopt;
        }
        const int64_t request = nextRequest++;
        nlohmann::json message = Message("Request");
        message["request"] = request;
        message["prompt"] = text.toStdString();
        message["frame"] = FrameJSON(ContentFrame());
        host.Send(message);
        const std::optional<nlohmann::json> answer = host.WaitForReply(id, request);
        if (!answer)
        {
            host.Log(QStringLiteral("Custom HTML Prompt request had no answer within %1 s")
                         .arg(qint64(CustomPromptHost::kReplyWait.count())));
            return std::nullopt;
        }
        if (answer->is_null())
            return std::nullopt;
        return QString::fromStdString(ResultText(*answer));
    }

    void PageMessage(const QJsonValue& body)
    {
        // Only arrays are messages; the engine checks their names.
        if (!body.isArray() || closing)
            return;
        nlohmann::json parsed =
            nlohmann::json::parse(QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact).toStdString(), nullptr, false);
        if (parsed.is_discarded())
            return;
        nlohmann::json message = Message("Message");
        message["body"] = std::move(parsed);
        message["frame"] = FrameJSON(ContentFrame());
        host.Send(message);
    }

    void TitleChanged(const QString& title)
    {
        // Without a <title> the web engine names the page by its address; the window says Untitled.
        const QUrl url = page->url();
        const bool none = title.isEmpty() || title == url.toString() || title == url.toDisplayString() ||
                          title == url.toString(QUrl::RemoveScheme) || title == url.toLocalFile() ||
                          title == url.host() + url.path() ||
                          title == url.fileName();
        const QString shownTitle = none ? QStringLiteral("Untitled") : title;
        window->setWindowTitle(shownTitle);
        nlohmann::json message = Message("Title");
        message["title"] = shownTitle.toStdString();
        host.Send(message);
    }

    void OpenDeveloperTools()
    {
        if (!devTools)
        {
            devTools = std::make_unique<QWebEngineView>();
            devTools->setWindowTitle(QStringLiteral("Developer Tools"));
            devTools->resize(800, 500);
            page->setDevToolsPage(devTools->page());
        }
        devTools->show();
    }

    void Finish()
    {
        if (page)
        {
            page->scripts().clear();
            channel->deregisterObject(bridge);
        }
        host.Send(Message("Closed"));
        host.PromptClosed(id);
    }
};

CustomPromptWindowController::CustomPromptWindowController(CustomPromptHost& host, int64_t id,
                                                           const CustomPromptSettings& settings)
    : d(std::make_unique<Private>(host, id, settings))
{
    d->window = std::make_unique<CustomPromptWindow>();
    Qt::WindowFlags flags = Qt::Window;
    if (!settings.hasTitle)
        flags |= Qt::FramelessWindowHint;
    if (settings.floating)
        flags |= Qt::WindowStaysOnTopHint;
    d->window->setWindowFlags(flags);
    d->window->setWindowTitle(QStringLiteral("Quavrel"));
    d->window->closeRequested = [this] { Close(false); };
    if (settings.transparent)
        d->window->setAttribute(Qt::WA_TranslucentBackground);

    auto* layout = new QVBoxLayout(d->window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    d->view = new CustomPromptView(d->window.get());
    d->view->reloadName = settings.reloadName;
    d->view->developerTools = settings.developerTools;
    d->view->inspect = [this] { d->OpenDeveloperTools(); };
    layout->addWidget(d->view);

    d->page = new CustomPromptPage(QWebEngineProfile::defaultProfile(), d->view);
    d->page->acceptNavigation = [this](const QUrl& url, bool mainFrame) { return d->AcceptNavigation(url, mainFrame); };
    d->page->alert = [this](const QString& line) { d->host.Log(line); };
    d->page->prompt = [this](const QString& text) { return d->Prompt(text); };
    if (settings.transparent)
        d->page->setBackgroundColor(Qt::transparent);
    d->view->setPage(d->page);

    d->bridge = new CustomPromptBridge;
    d->bridge->setParent(d->page);
    d->bridge->onMessage = [this](const QJsonValue& body) { d->PageMessage(body); };
    d->channel = new QWebChannel(d->page);
    d->channel->registerObject(QStringLiteral("Quavrel"), d->bridge);
    d->page->setWebChannel(d->channel, QWebEngineScript::MainWorld);

    QFile channelLibrary(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    QString channelScript;
    if (channelLibrary.open(QIODevice::ReadOnly))
        channelScript = QString::fromUtf8(channelLibrary.readAll());
    const auto addScript = [this](const QString& name, const QString& source, QWebEngineScript::InjectionPoint point)
    {
        QWebEngineScript script;
        script.setName(name);
        script.setSourceCode(source);
        script.setInjectionPoint(point);
        script.setWorldId(QWebEngineScript::MainWorld);
        script.setRunsOnSubFrames(false);
        d->page->scripts().insert(script);
    };
    addScript(QStringLiteral("QuavrelDocumentStart"), settings.documentStartScript, QWebEngineScript::DocumentCreation);
    addScript(QStringLiteral("QuavrelChannel"), channelScript + QLatin1String(kChannelShim),
              QWebEngineScript::DocumentCreation);
    addScript(QStringLiteral("QuavrelDocumentReady"), QLatin1String(kDocumentReady), QWebEngineScript::DocumentReady);

    QObject::connect(d->page, &QWebEnginePage::titleChanged, d->view,
                     [this](const QString& title) { d->TitleChanged(title); });
    QObject::connect(d->page, &QWebEnginePage::windowCloseRequested, d->view, [this] { Close(false); });
    QObject::connect(d->page, &QWebEnginePage::renderProcessTerminated, d->view,
                     [this](QWebEnginePage::RenderProcessTerminationStatus, int)
                     {
                         if (d->closing)
                             return;
                         d->closing = true;
                         d->window->hide();
                         d->Finish();
                     });

    // The window's own size until the page names one; centred on the screen.
    QRect frame(0, 0, 300, 200);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frame.moveCenter(screen->availableGeometry().center());
    SetFrame(frame);
    // The page reads its own folder through its scheme, and no file by a file address.
    d->page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    PageFolders& folders = PageFolders::Get();
    folders.folders.insert(d->FolderHost(), QFileInfo(QFileInfo(settings.path).absolutePath()).canonicalFilePath());
    QUrl address = folders.Address(d->FolderHost(), settings.path);
    if (address.isEmpty())
    {
        // A missing page: its scheme answers that there is nothing there.
        address.setScheme(QString::fromLatin1(kPageScheme));
        address.setHost(d->FolderHost());
        address.setPath(u'/' + QFileInfo(settings.path).fileName());
    }
    d->page->load(address);
}

void CustomPromptWindowController::RegisterPageScheme()
{
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Local, as the file scheme is: its pages may follow a link to a file, which then opens
    // through this scheme when it lies in the folder (and goes to the engine otherwise).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

CustomPromptWindowController::~CustomPromptWindowController()
{
    // The page goes before the profile it belongs to is torn down at exit.
    d->devTools.reset();
    d->window.reset();
    PageFolders::Get().folders.remove(d->FolderHost());
}

void CustomPromptWindowController::SetFrame(const QRect& frame)
{
    d->window->setGeometry(frame);
    if (!d->settings.resizable)
        d->window->setFixedSize(frame.size());
}

QRect CustomPromptWindowController::Frame() const
{
    return d->ContentFrame();
}

void CustomPromptWindowController::Show()
{
    if (d->closing)
        return;
    d->window->show();
    d->window->raise();
    RequestActivation(d->window.get());
    d->window->activateWindow();
    d->view->setFocus(Qt::OtherFocusReason);
    d->page->runJavaScript(QStringLiteral("QVPrivateShowWindow()"), QWebEngineScript::MainWorld);
    if (d->shown)
        return;
    d->shown = true;
    nlohmann::json message = d->Message("Shown");
    message["window"] = uint64_t(d->window->winId());
    d->host.Send(message);
}

void CustomPromptWindowController::Close(bool byEngine)
{
    if (d->closing)
        return;
    d->closing = true;
    if (!byEngine)
        d->host.Send(d->Message("Closing"));
    d->window->hide();
    QPointer<QWebEnginePage> page = d->page;
    d->page->runJavaScript(QStringLiteral("QVPrivateWillCloseWindow()"), QWebEngineScript::MainWorld,
                           [this, page](const QVariant&)
                           {
                               if (page)
                                   d->Finish();
                           });
}

void CustomPromptWindowController::Evaluate(const nlohmann::json& token, const QString& script)
{
    QPointer<QWebEnginePage> page = d->page;
    d->page->runJavaScript(script, QWebEngineScript::MainWorld,
                           [this, page, token](const QVariant& value)
                           {
                               if (!page)
                                   return;
                               const nlohmann::json result = ToJSON(value);
                               nlohmann::json message = d->Message("ScriptResult");
                               message["token"] = token;
                               message["text"] = ResultText(result);
                               message["value"] = result;
                               d->host.Send(message);
                           });
}

void CustomPromptWindowController::SetAllowedSchemes(const QStringList& schemes)
{
    d->allowedSchemes.clear();
    for (const QString& scheme : schemes)
    {
        if (!scheme.isEmpty())
            d->allowedSchemes.insert(scheme.toLower());
    }
}

void CustomPromptWindowController::Abandon()
{
    d->closing = true;
    d->window->hide();
}

bool CustomPromptWindowController::IsClosing() const
{
    return d->closing;
}

#include "CustomPromptWindowController.moc"

#include "CustomPromptWindowController.h"

#include <algorithm>
#include <cmath>

#include <QFile>
#include <QRegularExpression>

#include "Actions/EngineControl/ASetNextEngineWindow.h"
#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Scripts/QVAppleScript.h"
#include "Actions/Sources/AsyncNSTask.h"
#include "Actions/Sources/TempScriptHolder.h"
#include "Actions/Sources/WebBrowserAction.h"
#include "Defines/QVOpen.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "HIFramework/EngineWindowHandling.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "Platform/Clock.h"
#include "Platform/Desktop.h"
#include "Platform/QVFormat.h"
#include "Prompts/HTMLPromptProcess.h"
#include "Utility/Scheduling/ThreadDataHolder.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Tokens/Calculate.h"
#include "Utility/Tokens/QVDictionary.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XErrorHandler.h"

using json = nlohmann::json;

namespace
{
constexpr const char* kPayloadMarker = "QVPAYLOADQV";
constexpr double kDefaultWidth = 300;
constexpr double kDefaultHeight = 200;
constexpr double kDefaultIdleSeconds = 30;
constexpr double kMostIdleSeconds = 24 * 3600;

std::vector<std::shared_ptr<CustomPromptWindowController>>& Live()
{
    static std::vector<std::shared_ptr<CustomPromptWindowController>> live;
    return live;
}

void RemoveLive(const CustomPromptWindowController* controller)
{
    auto& live = Live();
    live.erase(std::remove_if(live.begin(), live.end(), [&](const auto& c) { return c.get() == controller; }),
               live.end());
}

// Members that are missing or not strings read as empty texts.
QString StringMember(const json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

std::optional<QString> StringElement(const json& array, size_t index)
{
    if (index < array.size() && array[index].is_string())
        return QString::fromStdString(array[index].get<std::string>());
    return std::nullopt;
}

std::optional<QRectF> FrameMember(const json& message)
{
    const auto it = message.find("frame");
    if (it == message.end() || !it->is_array() || it->size() != 4)
        return std::nullopt;
    double parts[4];
    for (size_t i = 0; i < 4; ++i)
    {
        if (!(*it)[i].is_number())
            return std::nullopt;
        parts[i] = (*it)[i].get<double>();
    }
    return QRectF(parts[0], parts[1], parts[2], parts[3]);
}

QString FrameText(const QRectF& frame)
{
    return QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

QString DocumentStartScript()
{
    static const QString library = []
    {
        QFile file(QStringLiteral(":/CustomPrompt/QVCustomPromptLibrary.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    const QString prelude =
        WebBrowserAction::JavaScriptWithVariables(0, AsyncNSTask::IncludeAllVariables(), QString());
    return prelude + QLatin1Char('\n') + library;
}

QRectF ScreenFrame()
{
    const QVResult<std::vector<Platform::DesktopScreen>> screens = Platform::XDesktop::Current().Screens();
    if (screens && !screens->empty())
    {
        const Platform::DesktopScreen& screen = screens->front();
        return screen.visibleFrame.isEmpty() ? screen.frame : screen.visibleFrame;
    }
    return QRectF(0, 0, 1024, 768);
}

// The prompt's window as Set Next Engine Window places it: its content frame, top-left origin,
// as the helper program sets it.
class HelperWindowPlacement final : public EngineWindowPlacementTarget
{
public:
    HelperWindowPlacement(QRectF frame, bool resizable, std::function<void(const QRectF&)> setFrame)
        : mFrame(frame), mResizable(resizable), mSetFrame(std::move(setFrame))
    {
    }
    QRectF Frame() const override { return mFrame; }
    bool IsResizable() const override { return mResizable; }
    QSizeF MinimumSize() const override { return QSizeF(1, 1); }
    void SetFrame(const QRectF& frame) override
    {
        mFrame = frame;
        mSetFrame(frame);
    }

private:
    QRectF mFrame;
    bool mResizable;
    std::function<void(const QRectF&)> mSetFrame;
};

// Runs `work` with the prompt's scope installed as the current one.
template <typename Work> auto InScope(const VariableInstanceInformation& scope, Work work)
{
    VariableInstanceInformation::StartFakeInstance(scope);
    struct Finish
    {
        ~Finish() { VariableInstanceInformation::FinishFakeInstance(); }
    } finish;
    return work();
}
} // namespace

QVResult<std::shared_ptr<CustomPromptWindowController>>
CustomPromptWindowController::New(std::unique_ptr<TempScriptHolder> holder,
                                  const HCustomPromptSettings& settings)
{
    QVAssertMainThread();
    if (!holder || !holder->Path())
        return QVFailure(QStringLiteral("Custom Prompt failed to get HTML file"));
    std::shared_ptr<CustomPromptWindowController> controller(new CustomPromptWindowController);
    controller->mSettings = settings;
    controller->mScriptHolder = std::move(holder);
    controller->mVariableInstance = VariableInstanceInformation::FromCurrent();
    // Outside an execution (the bridge's own tests, scripting) there is no group to take them from.
    if (controller->mVariableInstance.HasExecutionGroup())
    {
        controller->mNextEngineWindow = HExecuteActionListManager::ExecutingNextEngineWindow();
        if (controller->mNextEngineWindow.isValid())
            HExecuteActionListManager::ClearExecutingNextEngineWindow();
    }
    controller->mWindowOwner = std::make_unique<QObject>();

    std::weak_ptr<CustomPromptWindowController> weak = controller;
    QString problem;
    const std::optional<int64_t> id = HTMLPromptProcess::Get().Register(
        [weak](const std::optional<json>& message)
        {
            if (const std::shared_ptr<CustomPromptWindowController> self = weak.lock())
                self->Received(message);
        },
        &problem);
    if (!id)
        return QVFailure(problem);
    controller->mId = *id;
    Live().push_back(controller);

    const bool openImmediately = QVPreferences::Get(QVPreferences::kWebKitOpenWindowImmediatelyID);
    // The program stays this long after its last prompt, within a day; it keeps the latest value.
    const double idle = QVPreferences::Get(QVPreferences::kHTMLPromptIdleSecondsID);
    const double idleSeconds = std::isfinite(idle) ? std::clamp(idle, 0.0, kMostIdleSeconds) : kDefaultIdleSeconds;
    json open = {{"type", "Open"},
                 {"id", *id},
                 {"path", controller->mScriptHolder->Path()->toStdString()},
                 {"floating", settings.floating},
                 {"transparent", settings.transparent},
                 {"resizable", settings.resizable},
                 {"hasTitle", settings.hasTitle},
                 {"script", InScope(controller->mVariableInstance, DocumentStartScript).toStdString()},
                 {"reloadName", QVPreferences::Get(QVPreferences::kWebKitReloadNameID).toStdString()},
                 {"developerTools", bool(QVPreferences::Get(QVPreferences::kWebKitDeveloperExtrasID))},
                 {"idleSeconds", idleSeconds}};
    if (!HTMLPromptProcess::Get().Send(open))
        return QVFailure(QStringLiteral("The Custom HTML Prompt program does not take prompts"));
    if (openImmediately)
    {
        controller->mShown = true;
        HTMLPromptProcess::Get().Send({{"type", "Show"}, {"id", *id}});
    }
    return controller;
}

CustomPromptWindowController::~CustomPromptWindowController()
{
    HTMLPromptProcess::Get().Unregister(mId);
}

std::vector<std::shared_ptr<CustomPromptWindowController>> CustomPromptWindowController::LiveControllers()
{
    return Live();
}

void CustomPromptWindowController::ExecuteJavaScript(const QString& script, const QString& windowId,
                                                     std::vector<ThreadDataHolder>& results)
{
    QVAssertMainThread();
    for (const std::shared_ptr<CustomPromptWindowController>& controller : LiveControllers())
    {
        if (controller->IsComplete() || controller->mClosing)
            continue;
        if (!windowId.isEmpty() && controller->WindowId().compare(windowId, Qt::CaseInsensitive) != 0)
            continue;
        ThreadDataHolder holder;
        const unsigned long long token = holder.Start();
        results.push_back(holder);
        controller->Evaluate(script, [token](const json& message)
                             { ThreadDataHolder::Finished(token, StringMember(message, "text")); });
    }
}

void CustomPromptWindowController::Evaluate(const QString& script,
                                            std::function<void(const json& message)> done)
{
    const int64_t token = mNextToken++;
    mEvaluations.emplace(token, std::move(done));
    if (!HTMLPromptProcess::Get().Send(
            {{"type", "Evaluate"}, {"id", mId}, {"token", token}, {"script", script.toStdString()}}))
    {
        auto callback = std::move(mEvaluations[token]);
        mEvaluations.erase(token);
        callback(json::object());
    }
}

void CustomPromptWindowController::Received(const std::optional<json>& message)
{
    QVAssertMainThread();
    // Kept alive until the handler returns, whatever it closes.
    const std::shared_ptr<CustomPromptWindowController> keep = shared_from_this();
    if (!message)
    {
        // The helper has gone: the prompt has closed with whatever result it had, and scripts
        // still running in it have no value.
        AbandonEvaluations();
        mClosing = true;
        ReportClosing();
        RemoveLive(this);
        mClosed = true;
        return;
    }
    if (const std::optional<QRectF> frame = FrameMember(*message))
        mFrame = *frame;
    const QString type = StringMember(*message, "type");
    if (type == QLatin1String("Message"))
    {
        const auto body = message->find("body");
        if (body != message->end() && body->is_array() && !mClosing)
            PageMessage(*body);
    }
    else if (type == QLatin1String("Request"))
    {
        const auto request = message->find("request");
        if (request != message->end() && request->is_number_integer())
            Request(request->get<int64_t>(), StringMember(*message, "prompt"));
    }
    else if (type == QLatin1String("ScriptResult"))
    {
        const auto token = message->find("token");
        if (token == message->end() || !token->is_number_integer())
            return;
        const auto found = mEvaluations.find(token->get<int64_t>());
        if (found == mEvaluations.end())
            return;
        auto done = std::move(found->second);
        mEvaluations.erase(found);
        done(*message);
    }
    else if (type == QLatin1String("Title"))
        mTitle = StringMember(*message, "title");
    else if (type == QLatin1String("Shown"))
    {
        const auto window = message->find("window");
        if (window != message->end() && window->is_number_unsigned())
            mWindowNumber = uint32_t(window->get<uint64_t>());
        if (mWindowNumber)
            EngineWindowHandling::AddWindow(
                EngineWindowEntry::Foreign(mWindowNumber, mWindowOwner.get(), mTitle));
        if (mWindowNumber && mVariableInstance.HasExecutionGroup())
            InScope(mVariableInstance,
                    [&]
                    {
                        HExecuteActionListManager::SetExecutingLastWindowID(
                            int64_t(mWindowNumber), mVariableInstance.GetThisExecutionInstance());
                        return 0;
                    });
    }
    else if (type == QLatin1String("Closing"))
    {
        mClosing = true;
        ReportClosing();
    }
    else if (type == QLatin1String("Closed"))
        Finished();
    else if (type == QLatin1String("OpenURL"))
    {
        const QUrl url(StringMember(*message, "url"), QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            qvr::qvOpen(url);
    }
}

void CustomPromptWindowController::PageMessage(const json& body)
{
    const std::optional<QString> name = StringElement(body, 0);
    if (name == QLatin1String("InitialWindowID"))
        mWindowId = StringElement(body, 1);
    else if (name == QLatin1String("InitialSetAllowedSchemes"))
    {
        if (const std::optional<QString> text = StringElement(body, 1))
        {
            static const QRegularExpression separators(QStringLiteral("[,\\p{White_Space}]+"),
                                                       QRegularExpression::UseUnicodePropertiesOption);
            mAllowedSchemes.clear();
            json schemes = json::array();
            for (const QString& part : text->split(separators, Qt::SkipEmptyParts))
            {
                mAllowedSchemes.insert(part);
                schemes.push_back(part.toStdString());
            }
            HTMLPromptProcess::Get().Send({{"type", "AllowedSchemes"}, {"id", mId}, {"schemes", schemes}});
        }
    }
    else if (name == QLatin1String("InitialResizeWindow"))
        InitialResizeWindow(StringElement(body, 1));
    else if (name == QLatin1String("ResizeWindow"))
    {
        if (const std::optional<QString> value = StringElement(body, 1))
            ResizeWindow(value);
    }
    else if (name == QLatin1String("Cancel"))
    {
        const std::optional<QString> text = StringElement(body, 1);
        mResult = text && !text->isEmpty() ? *text : QStringLiteral("Cancel");
        Close();
    }
    else if (name == QLatin1String("Submit"))
    {
        const std::optional<QString> text = StringElement(body, 1);
        mResult = text && !text->isEmpty() ? *text : QStringLiteral("OK");
        std::weak_ptr<CustomPromptWindowController> weak = weak_from_this();
        Evaluate(QStringLiteral("QVPrivateReadAllFields()"),
                 [weak](const json& message)
                 {
                     const std::shared_ptr<CustomPromptWindowController> self = weak.lock();
                     const auto value = message.find("value");
                     if (self && value != message.end() && value->is_object())
                         self->Submit(*value);
                 });
    }
    else if (name == QLatin1String("Trigger"))
        Trigger(StringElement(body, 1).value_or(QString()), StringElement(body, 2).value_or(QString()));
    else
        QVAssertFailed("Custom HTML Prompt message of an unknown name");
}

void CustomPromptWindowController::Submit(const json& fields)
{
    for (const auto& [key, value] : fields.items())
    {
        const QString name = QString::fromStdString(key).replace(QLatin1Char('_'), QLatin1Char(' '));
        if (!QVVariables::ValidVariable(name))
            continue;
        const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
        QVVariables::Set(mVariableInstance, name, text, QVVariables::kFromEngineAction);
    }
    Close();
}

void CustomPromptWindowController::Trigger(const QString& macro, const QString& value)
{
    if (macro.isEmpty())
        return;
    MMacroDomain* domain = MMacroDomain::Get();
    if (!domain)
        return;
    domain->DoActionListByMacroName(macro, QStringLiteral("Custom HTML Prompt"),
                                    QVFormat(qvr::localized(QStringLiteral("TriggerByCustomPrompt")), macro),
                                    value);
}

void CustomPromptWindowController::Request(int64_t request, const QString& prompt)
{
    if (mClosing || !prompt.contains(QLatin1String(kPayloadMarker)))
    {
        Reply(request, nullptr);
        return;
    }
    const json payload = json::parse(prompt.toStdString(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object() || !payload.contains(kPayloadMarker))
    {
        Reply(request, nullptr);
        return;
    }
    const QString command = StringMember(payload, "command");
    const auto text = [](const QString& value) { return json(value.toStdString()); };
    if (command == QLatin1String("GetVariable"))
    {
        const std::optional<QString> name = QVVariables::ValidVariable(StringMember(payload, "variable"));
        Reply(request,
              text(name ? QVVariables::GetWithPassword(mVariableInstance, *name, QVVariables::AllowNil::No)
                              .value_or(QString())
                        : QString()));
    }
    else if (command == QLatin1String("SetVariable"))
    {
        if (const std::optional<QString> name = QVVariables::ValidVariable(StringMember(payload, "variable")))
            QVVariables::Set(mVariableInstance, *name, StringMember(payload, "value"),
                             QVVariables::kFromEngineAction);
        Reply(request, nullptr);
    }
    else if (command == QLatin1String("GetDictionary"))
    {
        const std::optional<QString> dictionary =
            QVDictionary::ValidDictionaryName(StringMember(payload, "dictionary"));
        Reply(request,
              text(dictionary
                       ? QVDictionary::Value(*dictionary, StringMember(payload, "key")).value_or(QString())
                       : QString()));
    }
    else if (command == QLatin1String("SetDictionary"))
    {
        if (const std::optional<QString> dictionary =
                QVDictionary::ValidDictionaryName(StringMember(payload, "dictionary")))
            QVDictionary::SetValue(*dictionary, StringMember(payload, "key"), StringMember(payload, "value"));
        Reply(request, nullptr);
    }
    else if (command == QLatin1String("ProcessTokens"))
    {
        const QVariantMap context = WindowContext();
        const QString value = StringMember(payload, "value");
        Reply(request, text(InScope(mVariableInstance,
                                    [&] {
                                        return TokenText::GetResult(
                                            value, {.conceal = ConcealPasswords(0), .context = &context});
                                    })));
    }
    else if (command == QLatin1String("Calculate"))
    {
        const QVariantMap context = WindowContext();
        const QString value = StringMember(payload, "value");
        Reply(request,
              text(InScope(mVariableInstance, [&] { return Calculate::Calculate(value, &context); })));
    }
    else if (command == QLatin1String("ProcessAppleScript"))
    {
        // Answered when the compile filter has; the page waits, the engine does not.
        std::weak_ptr<CustomPromptWindowController> weak = weak_from_this();
        QVAppleScript::asyncStringByExecutingWithSource(
            StringMember(payload, "script"),
            [weak, request](const QVariant& result, const std::optional<QString>& error)
            {
                if (const std::shared_ptr<CustomPromptWindowController> self = weak.lock())
                {
                    const QString answer = result.toString().isEmpty() && error ? *error : result.toString();
                    self->Reply(request, answer.toStdString());
                }
            });
    }
    else if (command == QLatin1String("Log"))
    {
        QVLog("always", "Custom HTML Prompt Log “%@”", StringMember(payload, "value"));
        Reply(request, nullptr);
    }
    else
    {
        QVLog("always", "Custom HTML Prompt Unknown Prompt Payload: %@", prompt);
        Reply(request, nullptr);
    }
}

void CustomPromptWindowController::Reply(int64_t request, const json& value)
{
    HTMLPromptProcess::Get().Send({{"type", "Reply"}, {"id", mId}, {"request", request}, {"value", value}});
}

QVariantMap CustomPromptWindowController::WindowContext() const
{
    return {{QStringLiteral("WINDOW"), FrameText(mFrame)}};
}

void CustomPromptWindowController::InitialResizeWindow(const std::optional<QString>& value)
{
    const bool first = !mResized;
    if ((value && !value->isEmpty()) || first)
    {
        ResizeWindow(value && !value->isEmpty() ? value : std::nullopt);
        mResized = true;
    }
    std::weak_ptr<CustomPromptWindowController> weak = weak_from_this();
    Evaluate(QStringLiteral("QVPrivateWillShowWindow()"),
             [weak](const json&)
             {
                 const std::shared_ptr<CustomPromptWindowController> self = weak.lock();
                 if (!self || self->mClosing)
                     return;
                 // Placed and shown once; later loads of the page only run its hooks again.
                 if (!self->mPlaced)
                 {
                     self->mPlaced = true;
                     self->ApplyNextEngineWindow();
                 }
                 if (!self->mShown)
                 {
                     self->mShown = true;
                     HTMLPromptProcess::Get().Send({{"type", "Show"}, {"id", self->mId}});
                 }
                 self->Evaluate(QStringLiteral("QVPrivateDidShowWindow()"), [](const json&) {});
             });
}

QRectF CustomPromptWindowController::ResizedFrame(const std::optional<QString>& value, const QRectF& current,
                                                  const QRectF& screen)
{
    const QVariantMap context{{QStringLiteral("WINDOW"), FrameText(current)}};
    QRectF frame(current.topLeft(), QSizeF(kDefaultWidth, kDefaultHeight));
    bool centre = true;
    double a = 0, b = 0, c = 0, d = 0;
    if (value && Calculate::CalculateValueQuad(*value, a, b, c, d, &context))
    {
        frame = QRectF(a, b, c, d);
        centre = false;
    }
    else if (value && Calculate::CalculateValuePair(*value, a, b, &context))
        frame.setSize(QSizeF(a, b));
    if (frame.width() < 1 || frame.height() < 1)
        frame.setSize(QSizeF(kDefaultWidth, kDefaultHeight));
    if (centre)
        frame.moveCenter(screen.center());
    return frame;
}

void CustomPromptWindowController::ResizeWindow(const std::optional<QString>& value)
{
    SetFrame(ResizedFrame(value, mFrame, ScreenFrame()));
}

void CustomPromptWindowController::SetFrame(const QRectF& content)
{
    mFrame = content;
    const QRect frame = mFrame.toRect();
    HTMLPromptProcess::Get().Send(
        {{"type", "SetFrame"},
         {"id", mId},
         {"frame", json::array({frame.x(), frame.y(), frame.width(), frame.height()})}});
}

void CustomPromptWindowController::ApplyNextEngineWindow()
{
    if (!mNextEngineWindow.isValid())
        return;
    // Its calculations read variables of the prompt's macro, as the window's own do.
    InScope(mVariableInstance,
            [&]
            {
                HelperWindowPlacement placement(mFrame, mSettings.resizable,
                                                [this](const QRectF& frame) { SetFrame(frame); });
                ASetNextEngineWindow::ExecuteActionOnWindow(placement, mNextEngineWindow);
                return 0;
            });
}

void CustomPromptWindowController::Close()
{
    if (mClosing)
        return;
    mClosing = true;
    HTMLPromptProcess::Get().Send({{"type", "Close"}, {"id", mId}});
    ReportClosing();
}

void CustomPromptWindowController::Kill()
{
    Close();
}

void CustomPromptWindowController::ReportClosing()
{
    if (mReportedClosed || !mWindowNumber)
        return;
    mReportedClosed = true;
    EngineWindowHandling::RemoveAndResetFrontWindow(
        EngineWindowEntry::Foreign(mWindowNumber, mWindowOwner.get(), mTitle));
}

void CustomPromptWindowController::AbandonEvaluations()
{
    auto evaluations = std::move(mEvaluations);
    mEvaluations.clear();
    for (auto& [token, done] : evaluations)
        done(json::object());
}

void CustomPromptWindowController::Finished()
{
    mClosing = true;
    ReportClosing();
    HTMLPromptProcess::Get().Unregister(mId);
    const std::shared_ptr<CustomPromptWindowController> keep = shared_from_this();
    RemoveLive(this);
    // Complete only once the close has finished.
    std::weak_ptr<CustomPromptWindowController> weak = keep;
    Platform::Clock::Get().After(0,
                                 [weak]
                                 {
                                     if (const std::shared_ptr<CustomPromptWindowController> self =
                                             weak.lock())
                                         self->mClosed = true;
                                 });
}

// One custom HTML prompt as the engine sees it: the window and its page live in the helper
// program (HTMLPromptProcess), this object keeps the prompt's state here and answers its page.
// The page's messages (submit, cancel, resize, trigger) and its synchronous requests (variables,
// dictionaries, tokens, calculations) run here on the main thread, always in the variable scope
// of the action that opened the prompt, and only for a prompt that is still live.
//
// Every controller is in the live set from its creation until its window has closed: that keeps
// asynchronous prompts alive and is what running JavaScript in prompts searches. A controller
// becomes complete one main-queue turn after its window closed, or at once when the helper
// program died under it (with an empty result).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include "Actions/Executor/HEngineWindows.h"
#include "Defines/VariableInstanceInformation.h"
#include "Platform/QVResult.h"

class TempScriptHolder;
class ThreadDataHolder;

class CustomPromptWindowController : public std::enable_shared_from_this<CustomPromptWindowController>
{
public:
    // Opens the prompt on the holder's file in the scope executing now, and adds it to the live
    // set; fails when the helper program cannot run.
    static QVResult<std::shared_ptr<CustomPromptWindowController>>
    New(std::unique_ptr<TempScriptHolder> holder, const HCustomPromptSettings& settings);
    // Runs the script in every live prompt that is not complete and, when `windowId` is not
    // empty, whose window identifier equals it ignoring case; one started token per prompt is
    // appended to `results` and receives the value as text.
    static void ExecuteJavaScript(const QString& script, const QString& windowId,
                                  std::vector<ThreadDataHolder>& results);
    static std::vector<std::shared_ptr<CustomPromptWindowController>> LiveControllers();

    ~CustomPromptWindowController();

    bool IsComplete() const { return mClosed; }
    // The button result; empty until the page submits or cancels.
    const QString& Result() const { return mResult; }
    // "" when the page named none.
    QString WindowId() const { return mWindowId.value_or(QString()); }
    const VariableInstanceInformation& VariableInstance() const { return mVariableInstance; }
    const QSet<QString>& AllowedSchemes() const { return mAllowedSchemes; }
    // The content rectangle the helper last reported, top-left origin.
    QRectF Frame() const { return mFrame; }
    // The helper's X11 window id once shown (0 before).
    uint32_t WindowNumber() const { return mWindowNumber; }
    QString Title() const { return mTitle; }
    int64_t Id() const { return mId; }

    void Close();
    // Closes unless already closing.
    void Kill();
    void ActionDestroyed() { Kill(); }

    // The window value of a size request (none, four numbers, two numbers, anything else) in
    // the content frame `current` (top-left origin), on the screen `screen`.
    static QRectF ResizedFrame(const std::optional<QString>& value, const QRectF& current,
                               const QRectF& screen);

private:
    CustomPromptWindowController() = default;
    void Received(const std::optional<nlohmann::json>& message);
    void PageMessage(const nlohmann::json& body);
    void Request(int64_t request, const QString& prompt);
    void Reply(int64_t request, const nlohmann::json& value);
    void InitialResizeWindow(const std::optional<QString>& value);
    void ResizeWindow(const std::optional<QString>& value);
    // Sets the content frame (top-left origin) in the helper's window.
    void SetFrame(const QRectF& content);
    // The execution's next-engine-window placement taken at set-up, applied before the first show.
    void ApplyNextEngineWindow();
    void Submit(const nlohmann::json& fields);
    void Trigger(const QString& macro, const QString& value);
    void Evaluate(const QString& script, std::function<void(const nlohmann::json& value)> done);
    void ReportClosing();
    // Scripts still running get an empty value.
    void AbandonEvaluations();
    void Finished();
    QVariantMap WindowContext() const;

    int64_t mId = 0;
    bool mClosing = false;
    bool mClosed = false;
    bool mResized = false;
    bool mShown = false;
    bool mPlaced = false;
    bool mReportedClosed = false;
    std::optional<QString> mWindowId;
    QSet<QString> mAllowedSchemes;
    QString mResult;
    QString mTitle;
    QRectF mFrame;
    uint32_t mWindowNumber = 0;
    VariableInstanceInformation mVariableInstance;
    QVariant mNextEngineWindow;
    HCustomPromptSettings mSettings;
    std::unique_ptr<TempScriptHolder> mScriptHolder;
    // Stands for the helper's window in the engine's window lists while this controller lives.
    std::unique_ptr<QObject> mWindowOwner;
    int64_t mNextToken = 1;
    std::map<int64_t, std::function<void(const nlohmann::json&)>> mEvaluations;
    std::map<int64_t, unsigned long long> mResultTokens;
};

// Get URL: fetches a URL with an HTTP GET (optionally replacing its query with an encoded
// parameter) and disposes of the body like a script result; a response of any HTTP status is a
// result. Marked as a remote trigger, the URL goes behind the remote-trigger prefix, once.
// Only http, https and file URLs are fetched, with Qt's TLS checks and redirect rules.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "Actions/Executor/DisplayResults.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Framework/HBaseExecutionInfo.h"
#include "Utility/Network/HTTPGet.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class InsertText;

enum ParameterProcessingModeType : int32_t
{
    kParameterProcessingNone = 0,
    kParameterProcessingSome = 1,
    kParameterProcessingAll = 2,
};
inline constexpr const char* kParameterProcessingModeTypeNames[] = {"None", "Some", "All"};
inline constexpr PlistEnum<ParameterProcessingModeType> kParameterProcessingModeTypes{
    kParameterProcessingModeTypeNames, kParameterProcessingSome};

// The parameter encoded for a query: None as it is; Some percent-encodes every UTF-8 byte but
// ASCII letters, digits, "=" and "&"; All every byte but ASCII letters and digits.
QString EncodeURLParameter(const QString& parameter, ParameterProcessingModeType mode);
// `url` with its query (from the first "?" to the end of its line) replaced by `encoded`.
QString ReplaceURLQuery(const QString& url, const QString& encoded);
// The most a fetched body may hold: the engine preference "GetURLMaximumSize" (bytes).
qint64 GetURLMaximumSize();
// A fetch whose outcome nobody waits for still ends by then (seconds).
inline constexpr double kAsynchronousGetURLDeadline = 300.0;
// How long after the action's time-out a fetch it waits for ends by itself (seconds).
inline constexpr double kGetURLDeadlineGrace = 1.0;
// The URL of `text` when it parses strictly (no spaces, a scheme); an invalid QUrl otherwise.
QUrl StrictURL(const QString& text);

// One fetch of Get URL: the request, then the body or the error, then the typing or pasting of
// the result. Destroying it aborts a request still running.
class AGetURLInfo : public HBaseExecutionInfo, public HTTPGetReceiver
{
public:
    AGetURLInfo(const QUrl& url, bool allowImage, HTTPGetLimits limits);
    ~AGetURLInfo() override;

    void HTTPGetFinished(const QByteArray& body, int httpStatus) override;
    void HTTPGetFailed(const HTTPGetError& error) override;

    // Disposes of a body that has arrived through `display`; reports failures through `fail`.
    bool IsActionCompleted(const DisplayResults::Data& display, bool trimResults,
                           const std::function<void(const QString&)>& fail);
    const std::optional<QString>& Error() const { return mError; }

private:
    bool mAllowImage = false;
    std::shared_ptr<HTTPGet> mRequest;
    std::optional<QByteArray> mBody;
    std::optional<QString> mError;
    std::unique_ptr<InsertText> mPendingDisplay;
};

class AGetURL : public HActionOf<AGetURL, HActionType::GetURL>
{
public:
    AGetURL();

    float DoAction() override;
    float DoAction(std::unique_ptr<HBaseExecutionInfo>& info) override;
    bool IsActionCompleted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    void ActionAborted(std::unique_ptr<HBaseExecutionInfo>& info) override;
    QString InternalGetActionDescriptionString() const override;
    QString GetNewActionTitle() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    virtual DisplayResultsKind GetDisplayKind() const { return mDisplay.GetKind(); }
    virtual void SetDisplayKind(DisplayResultsKind kind) { mDisplay.SetKind(kind); }
    virtual QString GetVariable() const { return mDisplay.GetVariable(); }
    virtual void SetVariable(const QString& name) { mDisplay.SetVariable(name); }
    virtual QString GetSaveToPath() const { return mDisplay.GetSaveToPath(); }
    virtual void SetSaveToPath(const QString& path) { mDisplay.SetSaveToPath(path); }
    virtual bool GetTrimResults() const { return mTrimResults; }
    virtual void SetTrimResults(bool trim) { mTrimResults = trim; }

    void SetURL(const QString& url) { mURL = url; }
    const QString& GetURL() const { return mURL; }
    const QString& GetParameter() const { return mParameter; }
    bool GetRemoteTrigger() const { return mRemoteTrigger; }
    const DisplayResults::Data& GetDisplayData() const { return mDisplay; }
    // Whether `text`, made a full URL and its tokens expanded, is one the action could fetch (a
    // remote trigger's must name a valid trigger); fetches nothing.
    bool URLIsValid(const QString& text) const;
    void UpdateToDefaultValues(bool forNewAction) override;
    void SetParameter(const QString& parameter) { mParameter = parameter; }
    void SetParameterProcessing(ParameterProcessingModeType mode) { mParameterProcessing = mode; }
    void SetRemoteTrigger(bool remote) { mRemoteTrigger = remote; }

    // The stored text with the remote-trigger prefix exactly once (remote triggers only).
    QString GetFullURL(const QString& text) const;
    // The stored text without the prefix (remote triggers only).
    QString GetJustURL(const QString& text) const;
    static QString GetURLDefaultURL(bool remoteTrigger);

private:
    friend HActionOf;
    static const PlistFields<AGetURL>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AGetURL& from);

    bool mRemoteTrigger = false;
    QString mURL;
    TokenTextProcessingModeType mProcessingMode{};
    QString mParameter;
    ParameterProcessingModeType mParameterProcessing = kParameterProcessingSome;
    DisplayResults::Data mDisplay{kDisplayResultsVariable};
    bool mTrimResults = true;
};

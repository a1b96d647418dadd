// The update check: asks the update server whether a newer version exists, automatically at
// most once per period (a week for a release build, twelve hours for a pre-release build,
// counted from eight days before the first launch) and at once when the editor asks
// (QV_ManualUVCKCheck). A newer version that the user did not skip opens the update window, or,
// for automatic checks when the user prefers it, is noted in ReportNewVersion for the editor.
// Manual checks report back when there is nothing new (QV_ManualUVCKCheckNoNewVersion) or the
// check failed (QV_ManualUVCKCheckGotError).
//
// The server is the engine preference UpdateServerURL, with no built-in host: without it no
// query is made. It must be https, except to this machine's loopback addresses. Main thread,
// except the one digest of the engine's own executable on the global queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QUrl>

#include "Utility/Network/HTTPGet.h"
#include "XCAF/XEventLoopTimer.h"
#include "XCAF/XNotificationCenter.h"

class XUVCK;

class UVCK
{
public:
    // Once at engine start-up.
    static void Start();
    // At quit: drops the check object and any query in flight.
    static void Stop();
};

class XUVCK : public XEventLoopTimer, public XNotificationCenter, public HTTPGetReceiver
{
public:
    // `bundleVersion`: the running build's packed version; `executable`: the file whose digest
    // the query carries.
    XUVCK(uint32_t bundleVersion, const QString& executable);
    ~XUVCK() override;

    void HandleTimerEvent() override;
    void NotificationCallback(const QString& name, const std::optional<QVariantMap>& userInfo) override;
    void HTTPGetFinished(const QByteArray& body, int httpStatus) override;
    void HTTPGetFailed(const HTTPGetError& error) override;

    // The query's address, or nullopt (logged once) when no usable server is set.
    std::optional<QUrl> QueryURL(bool manual) const;
    // "now" for periods: the absolute time less 3,061,184,400 seconds, wrapped into 32 bits.
    static uint32_t PeriodNow();
    // The operating-system field of the query: the major number as six digits, then the minor
    // and patch numbers as one character each (0-9, then A, B, ...).
    static QString SystemVersionField(const QString& versionID);

    uint32_t FirstCheck() const { return mFirstCheck; }
    uint32_t QuantumMinutes() const { return mQuantumMinutes; }
    const std::optional<QString>& MD5() const { return mMD5; }
    bool QueryInFlight() const { return mQuery != nullptr; }

private:
    enum class Outcome
    {
        Error,
        NoNewVersion,
        Handled,
    };
    void StartQuery();
    void HandleAnswer(const std::optional<QByteArray>& body);
    bool CanStartQuery() const;

    bool mManualCheck = false;
    bool mManualCheckRequested = false;
    uint32_t mFirstCheck = 0;
    uint32_t mQuantumMinutes = 10080;
    double mLastQueryTime = 0;
    std::optional<QString> mMD5;
    std::shared_ptr<HTTPGet> mQuery;

    uint32_t mBundleVersion;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    // The digest of our own program, taken on the global queue; the object waits for it when it
    // goes, since the engine's exit would otherwise tear down what the digest is using.
    struct DigestJob;
    std::shared_ptr<DigestJob> mDigestJob;
};

extern std::unique_ptr<XUVCK> gXUVCK;

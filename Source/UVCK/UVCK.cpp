#include "UVCK/UVCK.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <QCoreApplication>

#include "Defines/QVPreferences.h"
#include "Defines/QVVersion.h"
#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "Platform/SystemInfo.h"
#include "Platform/XDispatchQueue.h"
#include "Prompts/UVCKResultsWindow.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Network/Reachability.h"
#include "Utility/Network/UVCKAnswer.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

std::unique_ptr<XUVCK> gXUVCK;

namespace
{
const QString kManualCheck = QStringLiteral("QV_ManualUVCKCheck");
constexpr double kTimerInterval = 3600;
constexpr uint32_t kReleaseQuantumMinutes = 10080;
constexpr uint32_t kPreReleaseQuantumMinutes = 720;
// The answer is a few lines; anything longer is not one.
constexpr long long kMaximumAnswerBytes = 64 * 1024;

double MediaSeconds()
{
    return double(Platform::Clock::Get().MediaTime()) / 1e6;
}

// Logs each reason the check cannot run once per process, not at every hourly firing.
void LogUnavailableOnce(const QString& reason)
{
    static QString logged;
    if (logged == reason)
        return;
    logged = reason;
    QVLog("always", "Checking for updates is not available on this system (%@)", reason);
}

QChar VersionDigit(int value)
{
    if (value < 0)
        value = 0;
    if (value < 10)
        return QLatin1Char(char('0' + value));
    return QChar(char16_t(u'A' + std::min(value - 10, 25)));
}
} // namespace

void UVCK::Start()
{
    QVAssertText(!gXUVCK, "!gXUVCK");
    if (gXUVCK)
        return;
    gXUVCK = std::make_unique<XUVCK>(QVVersion::BundleVersion(), QStringLiteral("/proc/self/exe"));
}

void UVCK::Stop()
{
    gXUVCK.reset();
}

struct XUVCK::DigestJob
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};

XUVCK::XUVCK(uint32_t bundleVersion, const QString& executable)
    : XEventLoopTimer(QVVersion::IsFinalStage(bundleVersion) ? 60.0 : 1.0, kTimerInterval),
      mBundleVersion(bundleVersion)
{
    mFirstCheck = QVPreferences::Get(QVPreferences::kUVCKFirstCheckID);
    if (mFirstCheck == 0)
    {
        mFirstCheck = PeriodNow() - 691200u;
        QVPreferences::Set(QVPreferences::kUVCKFirstCheckID, mFirstCheck);
    }
    mQuantumMinutes = QVVersion::IsFinalStage(bundleVersion) ? kReleaseQuantumMinutes : kPreReleaseQuantumMinutes;
    mLastQueryTime = MediaSeconds() - 3601;
    AddObserver(kManualCheck);

    std::weak_ptr<bool> alive = mAlive;
    XUVCK* self = this;
    mDigestJob = std::make_shared<DigestJob>();
    XDispatchQueue::Global().Async([alive, self, executable, job = mDigestJob] {
        const std::optional<QString> digest = MMD5::SimpleGetFile(executable);
        QString text = QStringLiteral("EEEEEEEE");
        if (digest && digest->size() >= 9)
            text = digest->right(8);
        else if (digest)
            QVAssertFailed("MD5 digest is too short");
        Platform::RunOnMainThread([alive, self, text] {
            // The token lives and dies with the object on this thread: alive here, alive now.
            if (alive.expired())
                return;
            QVAssertText(text.size() == 8, "md5 has 8 characters");
            self->mMD5 = text;
        });
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            job->done = true;
        }
        job->finished.notify_all();
    });
}

XUVCK::~XUVCK()
{
    if (mQuery)
        mQuery->abort();
    // Bounded: the program's file is read once, and a stuck read must not hold the quit forever.
    if (mDigestJob)
    {
        std::unique_lock<std::mutex> lock(mDigestJob->mutex);
        if (!mDigestJob->finished.wait_for(lock, std::chrono::seconds(10), [this] { return mDigestJob->done; }))
            QVLog("always", "The update check's digest of the program did not finish");
    }
}

uint32_t XUVCK::PeriodNow()
{
    double now = Platform::Clock::Get().AbsoluteTime() - 3061184400.0;
    if (now < 0)
        now += 4294967296.0;
    return uint32_t(uint64_t(std::floor(now)) & 0xFFFFFFFFu);
}

QString XUVCK::SystemVersionField(const QString& versionID)
{
    const QStringList parts = versionID.split(QLatin1Char('.'));
    const auto part = [&parts](int index) {
        bool ok = false;
        const int value = parts.value(index).toInt(&ok);
        return ok && value >= 0 ? value : 0;
    };
    return QStringLiteral("%1").arg(std::min(part(0), 999999), 6, 10, QLatin1Char('0')) + VersionDigit(part(1)) +
           VersionDigit(part(2));
}

bool XUVCK::CanStartQuery() const
{
    return !mQuery && !UVCKResultsWindow::Displayed();
}

void XUVCK::HandleTimerEvent()
{
    if (!mMD5)
    {
        SetDelayUntilNextFire(0.1);
        return;
    }
    if (mManualCheckRequested)
    {
        if (UVCKResultsWindow::Displayed())
        {
            mManualCheckRequested = false;
            return;
        }
        if (CanStartQuery())
        {
            mManualCheck = true;
            QVPreferences::Remove(QVPreferences::kSkipThisVersionNumberID);
            mManualCheckRequested = false;
            StartQuery();
            return;
        }
        SetDelayUntilNextFire(5.0);
        return;
    }
    if (!Reachability::CheckReachability() || !CanStartQuery())
        return;
    const uint32_t period = (PeriodNow() - mFirstCheck) / 60u / mQuantumMinutes;
    const qint64 last = QVPreferences::Get(QVPreferences::kUVCKLastQueryQuantumID);
    if (last != 0 && last == qint64(period))
        return;
    const double now = MediaSeconds();
    // Without a server nothing is asked, and the period stays open for when one is set.
    if (now - mLastQueryTime >= 3600 && QueryURL(false))
    {
        mManualCheck = false;
        mLastQueryTime = now;
        QVPreferences::Set(QVPreferences::kUVCKLastQueryQuantumID, qint64(period));
        StartQuery();
    }
}

void XUVCK::NotificationCallback(const QString& name, const std::optional<QVariantMap>&)
{
    if (name != kManualCheck)
        return;
    mManualCheckRequested = true;
    SetDelayUntilNextFire(0.001);
}

std::optional<QUrl> XUVCK::QueryURL(bool manual) const
{
    QString base = QVPreferences::Get(QVPreferences::kUpdateServerURLID).trimmed();
    if (base.isEmpty())
    {
        LogUnavailableOnce(QStringLiteral("no update server is set"));
        return std::nullopt;
    }
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl server(base);
    if (!UVCKAnswer::IsSafeAddress(server) || server.hasQuery() || server.hasFragment())
    {
        LogUnavailableOnce(QStringLiteral("the update server must be an https address, not %1").arg(base));
        return std::nullopt;
    }
    const QString os =
        SystemVersionField(Platform::SystemInfo::Current().SystemVersionID().value_or(QString()));
    const QStringList fields{
        manual ? QStringLiteral("M") : QStringLiteral("A"),
        QStringLiteral("%1").arg(mBundleVersion, 8, 16, QLatin1Char('0')).toUpper(),
        QStringLiteral("%1").arg(mFirstCheck, 8, 16, QLatin1Char('0')).toUpper(),
        QStringLiteral("00000000"),
        os,
        QStringLiteral("QV"),
        qvr::localized(QStringLiteral("UVCKLanguage")),
        QStringLiteral("0000000000000000"),
        mMD5.value_or(QStringLiteral("EEEEEEEE")),
    };
    QUrl url(base + QStringLiteral("/action/uvck"));
    // The fields are letters and digits (the language is ours), so they need no escaping.
    url.setQuery(fields.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

void XUVCK::StartQuery()
{
    const std::optional<QUrl> url = QueryURL(mManualCheck);
    if (!url)
    {
        if (mManualCheck)
            XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheckGotError"));
        return;
    }
    HTTPGetLimits limits;
    limits.maximumSize = kMaximumAnswerBytes;
    limits.authorityFile = QVPreferences::Get(QVPreferences::kUpdateServerCertificateAuthorityFileID);
    mQuery = HTTPGet::connectionWithURL(*url, static_cast<HTTPGetReceiver*>(this), limits);
}

void XUVCK::HTTPGetFinished(const QByteArray& body, int)
{
    HandleAnswer(body);
}

void XUVCK::HTTPGetFailed(const HTTPGetError& error)
{
    // A server that answers with an error status still sends its lines: they are its answer.
    if (error.httpStatus != 0 && error.domain == QLatin1String("HTTPGet") && error.code == error.httpStatus)
    {
        HandleAnswer(error.body);
        return;
    }
    QVLog("always", "Bad UVCK result %@", QVFormat("%@ %ld %@", error.domain, error.code, error.localizedDescription));
    HandleAnswer(std::nullopt);
}

void XUVCK::HandleAnswer(const std::optional<QByteArray>& body)
{
    QVLog("UVCK", "HTTPGetFinished");
    std::shared_ptr<HTTPGet> keep = std::move(mQuery);
    mQuery.reset();
    if (UVCKResultsWindow::Displayed())
        return;
    QVPreferences::Remove(QVPreferences::kLatestVersionNumberID);
    Outcome outcome = Outcome::Error;
    const bool release = QVVersion::IsFinalStage(mBundleVersion);
    if (!release)
        QVPreferences::SetBoolean(QVPreferences::kCheckForBetasID, true);
    const bool testChannel = !release || QVPreferences::Get(QVPreferences::kCheckForBetasID);
    std::optional<UVCKAnswer> answer = body ? UVCKAnswer::Parse(*body, testChannel) : std::nullopt;
    if (body && !answer)
        QVLog("always", "Invalid UVCK Message Text");
    if (answer)
    {
        if (answer->changeStatus)
            QVPreferences::Remove(QVPreferences::kSkipThisVersionNumberID);
        outcome = Outcome::NoNewVersion;
        if (answer->version > mBundleVersion && !answer->downloadURL.isEmpty() && !answer->md5.isEmpty())
        {
            if (answer->version == QVPreferences::Get(QVPreferences::kSkipThisVersionNumberID))
                QVPreferences::Remove(QVPreferences::kReportNewVersionID);
            else if (!mManualCheck && QVPreferences::Get(QVPreferences::kReportUpdatesWhenEditorActivatesID))
            {
                const QString text = QVVersion::NumericVersionAsString(answer->version);
                if (text.isEmpty())
                    QVPreferences::Remove(QVPreferences::kReportNewVersionID);
                else
                    QVPreferences::Set(QVPreferences::kReportNewVersionID, text);
            }
            else
            {
                UVCKResultsWindow::Display(
                    answer->version, mBundleVersion, answer->releaseNotes, answer->downloadURL, answer->md5);
                QVPreferences::Remove(QVPreferences::kReportNewVersionID);
            }
            outcome = Outcome::Handled;
        }
        else
            QVPreferences::Remove(QVPreferences::kReportNewVersionID);
    }
    if (mManualCheck)
    {
        if (outcome == Outcome::Error)
            XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheckGotError"));
        else if (outcome == Outcome::NoNewVersion)
            XNotificationCenter::PostNotification(QStringLiteral("QV_ManualUVCKCheckNoNewVersion"));
    }
}

#include "Utility/Network/HTTPGet.h"

#include <algorithm>
#include <map>

#include <QDateTime>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include "Platform/Clock.h"
#include "Platform/Platform.h"
#include "XCAF/XErrorHandler.h"

namespace
{
// Errors that QNetworkReply raises for an HTTP status rather than for the transfer itself.
bool IsStatusError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

// No cookies are kept or sent (without a jar Qt makes none), and no cache is set.
QNetworkAccessManager* NewSession()
{
    auto* session = new QNetworkAccessManager;
    session->setCookieJar(nullptr);
    return session;
}

// The authorities a fetch trusts beyond the ones Qt finds in the system's folders: Qt reads
// neither SSL_CERT_FILE nor SSL_CERT_DIR, which is how a system names another set.
QList<QSslCertificate> ReadAddedAuthorities(const QString& certFile, const QString& certFolders, const QString& authorityFile)
{
    QList<QSslCertificate> authorities;
    const auto addFile = [&](const QString& path, const char* source) {
        const QList<QSslCertificate> read = QSslCertificate::fromPath(path, QSsl::Pem);
        if (read.isEmpty())
            QVLog("always", "The certificate authority file %@ (%@) holds no certificate", path, QString::fromLatin1(source));
        authorities += read;
    };
    if (!certFile.isEmpty())
        addFile(certFile, "SSL_CERT_FILE");
    for (const QString& folder : certFolders.split(u':', Qt::SkipEmptyParts))
        authorities += QSslCertificate::fromPath(folder + QStringLiteral("/*"), QSsl::Pem,
                                                 QSslCertificate::PatternSyntax::Wildcard);
    if (!authorityFile.isEmpty())
        addFile(authorityFile, "preference");
    return authorities;
}

// Fetches that trust the same added authorities share one access manager of their own: Qt keeps
// a host's connections by host alone, so a fetch must never reuse a connection that another
// set of authorities made. The set is read again once a file or folder naming it changes.
struct AddedAuthorities
{
    QList<QSslCertificate> authorities;
    QNetworkAccessManager* session = nullptr;
};

const AddedAuthorities* AddedAuthoritiesFor(const QString& authorityFile)
{
    const QString certFile = qEnvironmentVariable("SSL_CERT_FILE");
    const QString certFolders = qEnvironmentVariable("SSL_CERT_DIR");
    if (certFile.isEmpty() && certFolders.isEmpty() && authorityFile.isEmpty())
        return nullptr;
    QString key;
    for (const QString& path : QStringList{certFile, authorityFile} + certFolders.split(u':', Qt::SkipEmptyParts))
        key += path + u'@' + QString::number(QFileInfo(path).lastModified().toMSecsSinceEpoch()) + u'\n';
    static std::map<QString, AddedAuthorities> known; // main thread; a few sets in a process's life
    auto [at, added] = known.try_emplace(key);
    if (added)
    {
        at->second.authorities = ReadAddedAuthorities(certFile, certFolders, authorityFile);
        if (!at->second.authorities.isEmpty())
            at->second.session = NewSession();
    }
    return at->second.session ? &at->second : nullptr;
}

// Main thread; made on first use and kept for the life of the process.
QNetworkAccessManager& SharedSession()
{
    static QNetworkAccessManager* const session = NewSession();
    return *session;
}
} // namespace

std::shared_ptr<HTTPGet> HTTPGet::connectionWithURL(const QUrl& url, std::weak_ptr<HTTPGetReceiverProtocol> delegate,
                                                    HTTPGetLimits limits, std::shared_ptr<HTTPGetSink> sink)
{
    std::shared_ptr<HTTPGet> get(new HTTPGet);
    get->mLimits = limits;
    get->mSink = std::move(sink);
    get->i_delegate = std::move(delegate);
    get->i_hasDelegate = true;
    get->connectWithURL(url);
    return get;
}

std::shared_ptr<HTTPGet> HTTPGet::connectionWithURL(const QUrl& url, HTTPGetReceiver* receiver, HTTPGetLimits limits)
{
    std::shared_ptr<HTTPGet> get(new HTTPGet);
    get->mLimits = limits;
    get->i_receiver = receiver;
    get->connectWithURL(url);
    return get;
}

void HTTPGet::connectionWithNoResultWithURL(const QUrl& url, HTTPGetLimits limits)
{
    std::shared_ptr<HTTPGet> get(new HTTPGet);
    get->mLimits = limits;
    get->connectWithURL(url);
}

HTTPGet::~HTTPGet()
{
    cancelTimeoutAbort();
    cancelDeadline();
    dropTask();
}

void HTTPGet::connectWithURL(const QUrl& url)
{
    QVAssertMainThread();
    i_total = 0;
    i_data.clear();
    mSunk = 0;
    i_noResult = shared_from_this();

    // Fetches share one access manager, so they share its HTTP thread and kept-alive
    // connections (a manager of its own cost each fetch a thread and a new connection). It has
    // no cookie jar and no cache, and never sees a credential: a URL that carries a user name or
    // password gets a manager of its own, whose authentication cache goes with it.
    const bool ownSession = !url.userInfo().isEmpty();
    const AddedAuthorities* added =
        url.scheme() == QLatin1String("https") ? AddedAuthoritiesFor(mLimits.authorityFile) : nullptr;
    i_session = ownSession ? NewSession() : added ? added->session : &SharedSession();
    i_ownsSession = ownSession;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (added)
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(added->authorities);
        request.setSslConfiguration(configuration);
    }
    i_task = i_session->get(request);
    // The network thread stops reading from the socket while this much waits unread, so a
    // server sending faster than the main thread takes it cannot fill memory behind its back.
    i_task->setReadBufferSize(kReadBufferSize);

    // The reply and the session are deleted by dropTask; a raw `this` is safe until then.
    QObject::connect(i_task, &QNetworkReply::metaDataChanged, i_task, [this] { didReceiveResponse(); });
    QObject::connect(i_task, &QNetworkReply::readyRead, i_task, [this] { didReceiveData(); });
    QObject::connect(i_task, &QNetworkReply::finished, i_task, [this] { didComplete(); });
    resetTimeoutAbort();
    if (mLimits.deadline > 0)
    {
        std::weak_ptr<HTTPGet> weak = weak_from_this();
        mDeadlineClock = Platform::Clock::Current();
        mDeadlineID = mDeadlineClock->After(mLimits.deadline, [weak] {
            if (auto get = weak.lock())
            {
                get->mDeadlineID = 0;
                get->timeoutAbort();
            }
        });
    }
}

void HTTPGet::didReceiveResponse()
{
    if (!i_task)
        return;
    QVLog("HTTPGet", "HTTPGet dataTask didReceiveResponse %@", i_task->url().toString());
    resetTimeoutAbort();
    const QVariant status = i_task->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    mStatus = status.isValid() ? status.toInt() : 0;
    const QVariant length = i_task->header(QNetworkRequest::ContentLengthHeader);
    i_total = length.isValid() ? length.toLongLong() : -1;
    QVLog("HTTPProgress", "HTTPGet Progress: %ld/%lu", long(i_data.size()), static_cast<unsigned long>(i_total));
    if (mLimits.maximumSize > 0 && i_total > mLimits.maximumSize)
        failTooLarge(i_total);
}

void HTTPGet::didReceiveData()
{
    if (!i_task)
        return;
    QVLog("HTTPGet", "HTTPGet dataTask didReceiveData");
    if (!AppendAvailable())
        return;
    if (!i_task)
        return; // failed for its size
    resetTimeoutAbort();
    reportProgress();
}

bool HTTPGet::AppendAvailable()
{
    const qint64 available = i_task->bytesAvailable();
    if (available <= 0)
        return false;
    if (mSink)
    {
        if (mLimits.maximumSize > 0 && mSunk + available > mLimits.maximumSize)
        {
            failTooLarge(mSunk + available);
            return false;
        }
        // The reply holds at most its read buffer, so one piece is at most that large.
        if (mPiece.size() < available)
            mPiece.resize(qsizetype(available));
        const qint64 read = i_task->read(mPiece.data(), available);
        if (read <= 0)
            return false;
        if (!mSink->Write(mPiece.constData(), read))
        {
            failSink();
            return false;
        }
        mSunk += read;
        return true;
    }
    // Read straight into the body: a body read chunk by chunk and then appended was copied twice.
    // Room for the whole announced length is made at once, up to a bound, so that a large body
    // is not moved as it grows, while a false length reserves no more than the bound.
    constexpr qint64 kMaximumReserve = 64 * 1024 * 1024;
    const qint64 size = i_data.size();
    if (mLimits.maximumSize > 0 && size + available > mLimits.maximumSize)
    {
        failTooLarge(size + available);
        return false;
    }
    if (size == 0 && i_total > 0)
        i_data.reserve(qsizetype(std::min(std::max(i_total, available), kMaximumReserve)));
    i_data.resize(qsizetype(size + available));
    const qint64 read = i_task->read(i_data.data() + size, available);
    i_data.resize(qsizetype(size + std::max<qint64>(read, 0)));
    return read > 0;
}

void HTTPGet::reportProgress()
{
    const long long received = mSink ? mSunk : i_data.size();
    if (i_hasDelegate)
    {
        if (auto delegate = i_delegate.lock())
            delegate->HTTPGetProgress(received, i_total);
    }
    else if (i_receiver)
        i_receiver->HTTPGetProgress(long(received), long(i_total));
    QVLog("HTTPProgress", "HTTPGet Progress: %ld/%lu", long(received), static_cast<unsigned long>(i_total));
}

void HTTPGet::didComplete()
{
    if (!i_task)
        return;
    QVLog("HTTPGet", "HTTPGet task didCompleteWithError");
    // Whatever is still buffered belongs to the body.
    if (AppendAvailable())
        reportProgress();
    if (!i_task)
        return; // failed for its size
    const QVariant status = i_task->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        mStatus = status.toInt();
    const QNetworkReply::NetworkError networkError = i_task->error();

    HTTPGetError error;
    bool failed = false;
    if (networkError != QNetworkReply::NoError && !(mStatus != 0 && IsStatusError(networkError)))
    {
        failed = true;
        error.domain = QStringLiteral("QNetworkReply");
        error.code = long(networkError);
        error.localizedDescription = i_task->errorString();
        error.httpStatus = mStatus;
    }
    else if (mStatus != 0 && (mStatus < 200 || mStatus > 299))
    {
        // Callers want data: an error status is a failure, with the status and the body.
        failed = true;
        error.domain = QStringLiteral("HTTPGet");
        error.code = mStatus;
        const QString reason = i_task->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        error.localizedDescription = QVFormat("HTTP status %d %@", mStatus, reason).trimmed();
        error.httpStatus = mStatus;
        error.body = i_data;
    }
    std::shared_ptr<HTTPGet> keep = shared_from_this();
    // The reply may not be deleted inside its own finished signal.
    dropTask();
    didCompleteWithError(failed ? &error : nullptr);
}

void HTTPGet::didCompleteWithError(const HTTPGetError* error)
{
    if (error)
        QVLog("always", "HTTPGet task didCompleteWithError %@", QVFormat("%@ %ld %@", error->domain, error->code,
                                                                          error->localizedDescription));
    cancelTimeoutAbort();
    cancelDeadline();
    std::shared_ptr<HTTPGet> keep = shared_from_this();
    // Exactly one outcome: the listener is cleared before it is told.
    if (i_hasDelegate)
    {
        i_hasDelegate = false;
        std::shared_ptr<HTTPGetReceiverProtocol> delegate = i_delegate.lock();
        i_delegate.reset();
        if (delegate)
        {
            if (error)
                delegate->HTTPGetFailedWithError(*error);
            else
                delegate->HTTPGetFinishedWithData(i_data, mStatus);
        }
    }
    else if (i_receiver)
    {
        HTTPGetReceiver* receiver = i_receiver;
        i_receiver = nullptr;
        if (error)
            receiver->HTTPGetFailed(*error);
        else
            receiver->HTTPGetFinished(i_data, mStatus);
    }
    i_noResult.reset();
}

void HTTPGet::timeoutAbort()
{
    mTimeoutID = 0;
    QVLog("always", "HTTPGet connection did TimeoutAbort");
    std::shared_ptr<HTTPGet> keep = shared_from_this();
    HTTPGetError error;
    error.domain = QStringLiteral("HTTPGet");
    error.code = kHTTPGetTimeoutErrorCode;
    error.localizedDescription = QStringLiteral("Timeout error");
    error.httpStatus = mStatus;
    didCompleteWithError(&error);
    dropTask();
}

void HTTPGet::failTooLarge(long long size)
{
    QVLog("always", "HTTPGet response of %lld bytes is larger than the %lld allowed", size, mLimits.maximumSize);
    std::shared_ptr<HTTPGet> keep = shared_from_this();
    HTTPGetError error;
    error.domain = QStringLiteral("HTTPGet");
    error.code = kHTTPGetTooLargeErrorCode;
    error.localizedDescription =
        QVFormat("the response is larger than the %lld bytes allowed", static_cast<long long>(mLimits.maximumSize));
    error.httpStatus = mStatus;
    // The transfer stops first: nothing more is read once the bound is passed.
    dropTask();
    i_data.clear();
    i_data.squeeze();
    didCompleteWithError(&error);
}

void HTTPGet::failSink()
{
    QVLog("always", "HTTPGet could not keep the response after %lld bytes", mSunk);
    std::shared_ptr<HTTPGet> keep = shared_from_this();
    HTTPGetError error;
    error.domain = QStringLiteral("HTTPGet");
    error.code = kHTTPGetSinkErrorCode;
    error.localizedDescription = QStringLiteral("the response could not be written");
    error.httpStatus = mStatus;
    dropTask();
    mSink.reset();
    didCompleteWithError(&error);
}

void HTTPGet::resetTimeoutAbort()
{
    cancelTimeoutAbort();
    std::weak_ptr<HTTPGet> weak = weak_from_this();
    mTimeoutClock = Platform::Clock::Current();
    mTimeoutID = mTimeoutClock->After(kInactivityTimeout, [weak] {
        if (auto get = weak.lock())
            get->timeoutAbort();
    });
}

void HTTPGet::cancelTimeoutAbort()
{
    if (mTimeoutID != 0 && mTimeoutClock)
        mTimeoutClock->Cancel(mTimeoutID);
    mTimeoutID = 0;
    mTimeoutClock.reset();
}

void HTTPGet::cancelDeadline()
{
    if (mDeadlineID != 0 && mDeadlineClock)
        mDeadlineClock->Cancel(mDeadlineID);
    mDeadlineID = 0;
    mDeadlineClock.reset();
}

void HTTPGet::abort()
{
    QVAssertMainThread();
    std::shared_ptr<HTTPGet> keep = i_noResult ? i_noResult : std::shared_ptr<HTTPGet>();
    i_hasDelegate = false;
    i_delegate.reset();
    i_receiver = nullptr;
    cancelTimeoutAbort();
    cancelDeadline();
    dropTask();
    i_noResult.reset();
}

void HTTPGet::dropTask()
{
    QNetworkReply* task = i_task;
    QNetworkAccessManager* session = i_session;
    i_task = nullptr;
    i_session = nullptr;
    if (task)
    {
        // Only our own connections (made with the reply as their context): the reply's own link
        // to the network thread must stay, or its abort would never reach the connection there.
        QObject::disconnect(task, nullptr, task, nullptr);
        if (task->isRunning())
            task->abort();

        task->deleteLater();
    }
    if (session && i_ownsSession)
        session->deleteLater();
    i_ownsSession = false;
}

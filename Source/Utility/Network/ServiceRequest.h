// One request to an outside service (the maker's web site, a push-message service): the address
// must be https, or http to a loopback host; the session is ephemeral (no cookies, cache or
// stored credentials); redirects are not followed (a redirect is an error); the peer's
// certificate is checked as Qt checks it; and at most 64 KiB of the reply are read, a longer
// reply being an error. The completion runs once on the main thread, unless the request is
// dropped first. Main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include "Platform/QVResult.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace ServiceRequest
{

inline constexpr qsizetype kMostReplyBytes = 64 * 1024;

struct Reply
{
    QByteArray body;
    int status = 0;                       // the HTTP status; 0 when none arrived
    QString reasonPhrase;                 // of the status line
    bool tooLong = false;                 // the body is left out
    std::optional<QString> transportError; // no answer, a redirect, or a reply that was too long
};

// Whether `host` names this machine ("localhost" or a loopback address).
bool IsLoopbackHost(const QString& host);
// `base` (the service's address as a setting holds it, trailing slashes ignored) followed by
// `path` ("/action/qvreport", "/1/sounds.json?token=…"); the reason when `base` is empty or not
// a safe address.
QVResult<QUrl> ServiceURL(const QString& base, const QString& path);

class Request
{
public:
    ~Request();
    // No completion runs afterwards.
    void Abort();

private:
    friend std::shared_ptr<Request> Send(const QUrl&, const QByteArray&, const QByteArray&, const QByteArray&,
                                         std::function<void(const Reply&)>);
    Request() = default;
    void Finish();

    QNetworkAccessManager* mSession = nullptr;
    QNetworkReply* mReply = nullptr;
    QByteArray mData;
    bool mTooLong = false;
    std::function<void(const Reply&)> mDone;
    std::shared_ptr<Request> mSelf; // a running request keeps itself alive
};

// Sends `body` with `method` ("GET", "POST"); `contentType` is set when not empty, with the
// body's length. The request keeps itself alive until it completes.
std::shared_ptr<Request> Send(const QUrl& url, const QByteArray& method, const QByteArray& body,
                              const QByteArray& contentType, std::function<void(const Reply&)> done);

} // namespace ServiceRequest

// The request behind Send Pushover Notification: the fields expanded and checked, a compact JSON
// object with sorted keys POSTed to <PushoverAPIAddress>/1/messages.json, and the service's
// answer delivered under a ThreadDataHolder token as "GOOD", or "BAD" with the error text.
//
// The request is ephemeral (no cookies, no cache, no stored credentials), needs https except to a
// loopback address, follows no redirect (a redirect fails with its status), and reads at most
// 64 KiB of reply before it gives up with "failed". The application token and user key are
// secrets: the log shows only their last 4 characters. Main thread.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

class ASendPushoverNotification;
namespace ServiceRequest
{
class Request;
struct Reply;
} // namespace ServiceRequest

namespace QVPushover
{

// One request under way. Abort (or destroying the last holder) ends it without an answer.
class Request
{
public:
    ~Request();
    void Abort();

private:
    friend std::shared_ptr<Request> SendPushover(unsigned long long, const ASendPushoverNotification&);
    Request() = default;
    void Finish(const ServiceRequest::Reply& reply);

    unsigned long long mToken = 0;
    std::shared_ptr<ServiceRequest::Request> mRequest;
};

// Builds and sends the request of `action` and finishes `token` with its outcome. Null when
// nothing was sent (the token has finished already).
std::shared_ptr<Request> SendPushover(unsigned long long token, const ASendPushoverNotification& action);

// The body's JSON text with the token and the user key masked, for the log.
QString MaskedForLog(const QByteArray& json);

} // namespace QVPushover

// One request of the engine's web server in, one whole serialised response out: the web pages
// with their tokens, the web trigger of public macros, Basic authentication with its logout
// realm, the phone remote's salted login, and clipboards posted by other machines. No network
// here: the listener reads the header (and, when a first call asks for it, the body) and
// writes what this returns. Main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

namespace WebServerHandler
{
// `header` is the request line and fields up to and including the empty line; `body` the bytes
// read after a first call set `contentLength` (given only on that second call). `close` says
// whether the listener closes after writing; `contentLength` is non-zero only when the header
// announces a clipboard body still to be read, and then the returned response is discarded.
QByteArray HandleRequest(bool secure, const QByteArray& header, const std::optional<QByteArray>& body, bool& close,
                         uint32_t& contentLength);

// Whether a client waits for "100 Continue" before it sends the body: an HTTP/1.1 header with
// "Expect: 100-continue" (HTTP/1.0 clients cannot be told, so theirs is ignored).
bool ExpectsContinue(const QByteArray& header);

// Forgets the realm counter and the one-time salts.
void ResetForTesting();
// Serves pages and files from `folder` in place of the built-in ones; empty restores them.
void SetResourceFolderForTesting(const QString& folder);
} // namespace WebServerHandler

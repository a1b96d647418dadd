// The engine's web server transport: a plain and a TLS listener on all addresses, and for each
// accepted connection the read and write loop that frames one request into its header block and
// the body the header announces, hands it to `WebServerHandler::HandleRequest` and writes the
// whole response back. Everything runs on the main thread; a slow or silent peer only holds its
// own connections, which close after 180 s without progress on the installed clock (a header
// after 10 s from its first byte), and which newer connections may take the place of.
// Each start publishes the listeners' DNS-SD services as one group (see WebServicePublisher);
// without avahi-daemon nothing is published and the listeners still run.
#pragma once

#include <cstddef>

#include <QString>

class WebServerInterface
{
public:
    // Stops whatever runs, then listens on both ports. A port that cannot be opened is logged and
    // the other listener still runs.
    static void StartWithHTTP(int httpPort, int httpsPort);
    // Logs and stops; nothing happens before the first start.
    static void Stop();
    // The HTTPS port when `secure`, else the HTTP port; 0 while stopped.
    static int ServicePortForSSL(bool secure);
    // Whether one of the services this engine published has exactly that name, as registered
    // (after any renaming on a collision); false while stopped.
    static bool isOurName(const QString& name);

    // Places for connections. When all are taken, a new connection takes the place of the oldest
    // one still waiting for a request header; with none waiting, the new one is closed at accept.
    static constexpr size_t kMaxConnections = 64;
    // No peer address holds more; its own oldest connection waiting for a header makes room.
    static constexpr size_t kMaxConnectionsPerPeer = 16;
    // A request header must be whole this many seconds after its first byte.
    static constexpr double kHeaderTimeout = 10;
    // A header block longer than this without its empty line is answered 400 and closed.
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
    // Every read and write must complete within this many seconds.
    static constexpr double kOperationTimeout = 180;

    // Open connections, for tests.
    static size_t ConnectionCountForTesting();
    // The ports a running server would have, for the handler's tests; (0, 0) stops again.
    static void SetPortsForTesting(int httpPort, int httpsPort);
};

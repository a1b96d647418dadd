// Stand-in: the listeners (plain and TLS sockets, service publishing, the per-connection read
// and write loop) are not built yet, so the server never runs and both ports stay 0. Only what
// the request handler asks of it is here.
#pragma once

class WebServerInterface
{
public:
    // The HTTPS port when `secure`, else the HTTP port; 0 while stopped.
    static int ServicePortForSSL(bool secure);

    // The ports a running server would have, for the handler's tests; (0, 0) stops again.
    static void SetPortsForTesting(int httpPort, int httpsPort);
};

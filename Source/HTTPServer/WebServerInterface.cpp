#include "HTTPServer/WebServerInterface.h"

namespace
{
int gHTTPPort = 0;
int gHTTPSPort = 0;
} // namespace

int WebServerInterface::ServicePortForSSL(bool secure)
{
    return secure ? gHTTPSPort : gHTTPPort;
}

void WebServerInterface::SetPortsForTesting(int httpPort, int httpsPort)
{
    gHTTPPort = httpPort;
    gHTTPSPort = httpsPort;
}

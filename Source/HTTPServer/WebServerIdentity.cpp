#include "HTTPServer/WebServerIdentity.h"

#include "XCAF/XErrorHandler.h"

std::optional<QSslConfiguration> WebServerIdentity::Configuration()
{
    static bool logged = false;
    if (!logged)
        QVLog("always", "The secure web server is not available on this system");
    logged = true;
    return std::nullopt;
}

#include "Utility/Network/WebServerPasswordDigest.h"

#include "Platform/QVFormat.h"
#include "Utility/Files/MMD5.h"

QString WebServerPasswordDigest(const QString& salt, const QString& password)
{
    return MMD5::SimpleGetString(QVFormat(kWebServerPasswordTemplate, salt, password).toUtf8());
}

bool ConstantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference = difference | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]));
    return difference == 0;
}

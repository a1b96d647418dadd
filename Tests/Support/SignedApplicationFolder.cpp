#include "SignedApplicationFolder.h"

#include <map>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QVariantMap>

#include "Support/OutsidePrograms.h"
#include "Support/TestSupport.h"
#include "XCAF/XBinaryPropertyList.h"

namespace SignedApplicationFolder
{
using namespace TestSupport;

QString SignScript()
{
    return QDir::cleanPath(Fixture(QStringLiteral("../../scripts/sign-update.py")));
}

bool Run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits for the program's own end; the CTest time-out bounds a hang.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return false;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString SigningKey(int which)
{
    static std::map<int, QString> made;
    auto found = made.find(which);
    if (found != made.end())
        return found->second;
    const QString path = TestRoot() + QStringLiteral("/signing-key-%1.pem").arg(which);
    if (!QFile::exists(path) &&
        !Run(OutsideProgram("python3"), {SignScript(), QStringLiteral("--generate-key"), path}))
        return {};
    made.emplace(which, path);
    return path;
}

QByteArray PublicKey(int which)
{
    QString output;
    QProcess process;
    process.start(OutsideProgram("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"), SigningKey(which),
                                              QStringLiteral("-pubout")});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

bool Make(const QString& folder, const QString& identifier, const QString& version)
{
    QDir root(folder);
    if (!root.mkpath(QStringLiteral("bin")) || !root.mkpath(QStringLiteral("share/quavrel")) ||
        !root.mkpath(QStringLiteral("Contents")))
        return false;
    const QVResult<QByteArray> info = XBinaryPropertyList::Write(QVariantMap{
        {QStringLiteral("CFBundleIdentifier"), identifier},
        {QStringLiteral("CFBundleShortVersionString"), version},
    });
    return info && WriteFile(folder + QStringLiteral("/Contents/Info.plist"), *info) &&
           WriteFile(folder + QStringLiteral("/bin/quavrel-engine"), "#!/bin/sh\necho " + version.toUtf8() + "\n") &&
           WriteFile(folder + QStringLiteral("/share/quavrel/readme.txt"), "version " + version.toUtf8() + "\n") &&
           QFile::link(QStringLiteral("../share/quavrel/readme.txt"), folder + QStringLiteral("/bin/readme"));
}

bool Sign(const QString& folder, int which, bool withPublicKey)
{
    QStringList arguments{SignScript(), QStringLiteral("--key"), SigningKey(which)};
    if (withPublicKey)
        arguments << QStringLiteral("--public-key-into-folder");
    arguments << folder;
    return Run(OutsideProgram("python3"), arguments);
}
} // namespace SignedApplicationFolder

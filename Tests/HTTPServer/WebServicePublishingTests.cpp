// The web server's services published through a real avahi-daemon, a private one in a network
// namespace of its own, and read back with avahi-browse as a user reads them. The publishing
// half runs as a second process of this test program inside the namespace.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>

#include "Defines/QVPreferences.h"
#include "HTTPServer/WebServerInterface.h"
#include "HTTPServer/WebServicePublisher.h"
#include "OutsidePrograms.h"
#include "Platform/Workspace.h"
#include "PrivateAvahi.h"
#include "TestSupport.h"

namespace
{

struct Browsed
{
    QString name;
    QString type;
    int port = 0;
};

// Every resolved service avahi-browse finds, in its parsable form (names with their escapes
// undone: "\032" is a blank).
std::vector<Browsed> Browse()
{
    QProcess browse;
    browse.start(TestSupport::OutsideProgram("avahi-browse"),
                 {QStringLiteral("-a"), QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("-p"), QStringLiteral("-k")});
    if (!browse.waitForFinished(20000))
        browse.kill();
    browse.waitForFinished();
    std::vector<Browsed> found;
    for (const QByteArray& line : browse.readAllStandardOutput().split('\n'))
    {
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 9 || fields[0] != "=")
            continue;
        QByteArray name = fields[3];
        QByteArray unescaped;
        for (qsizetype i = 0; i < name.size(); ++i)
        {
            if (name[i] == '\\' && i + 3 < name.size() && std::isdigit(uchar(name[i + 1])))
            {
                unescaped += char(name.mid(i + 1, 3).toInt());
                i += 3;
            }
            else if (name[i] == '\\' && i + 1 < name.size())
                unescaped += name[++i];
            else
                unescaped += name[i];
        }
        found.push_back({QString::fromUtf8(unescaped), QString::fromUtf8(fields[4]), fields[8].toInt()});
    }
    return found;
}

int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

} // namespace

// Runs only inside the private avahi's namespace, started by the test below.
TEST(PrivateAvahiChild, DISABLED_PublishesBrowsesAndWithdraws)
{
    const QString computer = Platform::ComputerName().isEmpty() ? QStringLiteral("Unknown Mac") : Platform::ComputerName();
    // A program on this host has one of the names already.
    QProcess squatter;
    squatter.setProcessChannelMode(QProcess::MergedChannels);
    squatter.start(TestSupport::OutsideProgram("avahi-publish"),
                   {QStringLiteral("-s"), computer, QStringLiteral("_qvclipboards._tcp"), QStringLiteral("9")});
    QByteArray said;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] {
        said += squatter.readAll();
        return said.contains("Established") || squatter.state() == QProcess::NotRunning;
    }, 20)) << said.toStdString();
    ASSERT_TRUE(said.contains("Established")) << said.toStdString();

    QVPreferences::SetBoolean(QVPreferences::kiPhoneAccessEnabledID, true);
    QVPreferences::SetBoolean(QVPreferences::kWebServerReceiveClipboardsID, true);
    const int port = FreePort();
    WebServerInterface::StartWithHTTP(port, port + 1);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return WebServicePublisher::Current().Established(); }, 20));
    const QString renamed = computer + QStringLiteral(" #2");
    EXPECT_TRUE(WebServerInterface::isOurName(renamed));
    EXPECT_TRUE(WebServerInterface::isOurName(computer));
    EXPECT_TRUE(WebServerInterface::isOurName(QStringLiteral("Quavrel on ") + computer));

    const struct
    {
        QString type;
        QString name;
        int port;
    } expected[] = {
        {QStringLiteral("_http._tcp"), QStringLiteral("Quavrel on ") + computer, port},
        {QStringLiteral("_quavreliphone._tcp"), computer, port},
        {QStringLiteral("_qviphone._tcp"), computer, port},
        {QStringLiteral("_qvclipboards._tcp"), renamed, port},
        {QStringLiteral("_qvclipboardss._tcp"), computer, port + 1},
    };
    const std::vector<Browsed> found = Browse();
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.type.toStdString());
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Browsed& b) {
            return b.type == e.type && b.name == e.name && b.port == e.port;
        }));
    }

    WebServerInterface::Stop();
    EXPECT_FALSE(WebServicePublisher::Current().Established());
    for (const QString& name : {renamed, computer, QStringLiteral("Quavrel on ") + computer})
        EXPECT_FALSE(WebServerInterface::isOurName(name));
    squatter.terminate();
    squatter.waitForFinished();
}

TEST(WebServicePublishing, APrivateAvahiBrowsesWhatTheServerPublishes)
{
    QV_PRIVATE_AVAHI(avahi);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), avahi.SystemBusAddress());
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(TestSupport::OutsideProgram("nsenter"),
                avahi.Enter(QCoreApplication::applicationFilePath(),
                            {QStringLiteral("--gtest_filter=PrivateAvahiChild.*"),
                             QStringLiteral("--gtest_also_run_disabled_tests")}));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return child.state() == QProcess::NotRunning; }, 50));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// The engine's start does not wait for the accessibility bus. Given a bus address that takes the
// connection and then says nothing, the engine finishes launching while libatspi still waits
// there (libdbus would give up only after 25 s), and connects, saying so in its log, once the
// address starts passing the connection on to the real accessibility bus.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QLocalServer>
#include <QLocalSocket>

#include "AccessibleTestApplication.h"
#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"

namespace
{

const QString kConnected = QStringLiteral("Accessibility: connected to the accessibility bus");
const QString kGivenUp =
    QStringLiteral("The accessibility bus did not answer: other applications' controls cannot be read");

// The accessibility bus's address, from its launcher on the private session bus (started by the
// asking).
QString AccessibilityBusAddress()
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 20000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().toString();
}

// A D-Bus address's value as it is written there: bytes outside a few characters are escaped.
QByteArray AddressValue(const QString& path)
{
    QByteArray value;
    for (const char byte : path.toUtf8())
    {
        if (std::isalnum(static_cast<unsigned char>(byte)) || std::strchr("-_/.\\*", byte))
            value += byte;
        else
            value += '%' + QByteArray::number(static_cast<unsigned char>(byte), 16).rightJustified(2, '0');
    }
    return value;
}

// A bus address that takes connections and answers nothing until told to pass them on to a
// real bus, with what the clients already sent.
class HeldBus
{
public:
    explicit HeldBus(const QString& path)
    {
        QLocalServer::removeServer(path);
        mListening = mServer.listen(path);
        QObject::connect(&mServer, &QLocalServer::newConnection,
                         [this]
                         {
                             while (QLocalSocket* client = mServer.nextPendingConnection())
                             {
                                 mClients.push_back(client);
                                 if (!mTarget.isEmpty())
                                     Relay(client);
                             }
                         });
    }
    bool Listening() const { return mListening; }
    QString Address() const
    {
        return QStringLiteral("unix:path=") + QString::fromUtf8(AddressValue(mServer.fullServerName()));
    }
    size_t ClientCount() const { return mClients.size(); }

    // From now on every connection, held or new, is passed on to `address` (a unix: address).
    ::testing::AssertionResult RelayTo(const QString& address)
    {
        for (const QString& part : address.section(QLatin1Char(':'), 1).split(QLatin1Char(',')))
        {
            const QString key = part.section(QLatin1Char('='), 0, 0);
            const QString value = QString::fromUtf8(
                QByteArray::fromPercentEncoding(part.section(QLatin1Char('='), 1).toUtf8()));
            if (key == QLatin1String("path") || key == QLatin1String("abstract"))
            {
                mTarget = value;
                mAbstract = key == QLatin1String("abstract");
            }
        }
        if (!address.startsWith(QLatin1String("unix:")) || mTarget.isEmpty())
            return ::testing::AssertionFailure() << "no socket in the address " << address.toStdString();
        for (QLocalSocket* client : mClients)
            if (!Relay(client))
                return ::testing::AssertionFailure()
                       << "the bus at " << address.toStdString() << " did not take the connection";
        return ::testing::AssertionSuccess();
    }

private:
    bool Relay(QLocalSocket* client)
    {
        auto* bus = new QLocalSocket(client);
        if (mAbstract)
            bus->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        bus->connectToServer(mTarget);
        if (!bus->waitForConnected(10000))
            return false;
        const auto pass = [](QLocalSocket* from, QLocalSocket* to)
        {
            QObject::connect(from, &QLocalSocket::readyRead, to, [from, to] { to->write(from->readAll()); });
            QObject::connect(from, &QLocalSocket::disconnected, to, [to] { to->disconnectFromServer(); });
        };
        pass(client, bus);
        pass(bus, client);
        bus->write(client->readAll());
        return true;
    }

    QLocalServer mServer;
    bool mListening = false;
    std::vector<QLocalSocket*> mClients;
    QString mTarget;
    bool mAbstract = false;
};

} // namespace

TEST(EngineAccessibilityBus, TheStartDoesNotWaitForABusThatDoesNotAnswerAndConnectsOnceItDoes)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QString realBus = AccessibilityBusAddress();
    ASSERT_FALSE(realBus.isEmpty()) << "the accessibility bus launcher gave no address";
    HeldBus held(TestSupport::TestRoot() + QStringLiteral("/held-accessibility-bus"));
    ASSERT_TRUE(held.Listening());

    const qsizetype before = TestSupport::LogLines().size();
    TestSupport::EngineOnX11 engine;
    engine.AddEnvironment(QStringLiteral("AT_SPI_BUS_ADDRESS"), held.Address());
    ASSERT_TRUE(TestSupport::StartEngineOnX11(
        engine, {.root = TestSupport::EngineMacroFileRoot(QStringLiteral("SAVE-A11Y"))}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    const QStringList atLaunch = TestSupport::LogLines().mid(before);
    EXPECT_TRUE(atLaunch.contains(QStringLiteral("Accessibility: atspi")))
        << atLaunch.join(u'\n').toStdString();
    // Launched with the attempt still unanswered: it neither connected nor was given up.
    EXPECT_FALSE(atLaunch.contains(kConnected));
    EXPECT_FALSE(atLaunch.contains(kGivenUp));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return held.ClientCount() == 1; }, 10))
        << "the engine never tried the accessibility bus it was given";

    ASSERT_TRUE(held.RelayTo(realBus));
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [&] { return TestSupport::LogLines().mid(before).contains(kConnected); }, 20))
        << TestSupport::LogLines().mid(before).join(u'\n').toStdString();
    const QStringList lines = TestSupport::LogLines().mid(before);
    const QString launched =
        QStringLiteral("Quavrel Engine started (pid %1)").arg(engine.Process().processId());
    EXPECT_LT(lines.indexOf(launched), lines.indexOf(kConnected));
    EXPECT_FALSE(lines.contains(kGivenUp));
    ASSERT_TRUE(engine.Quit());
}

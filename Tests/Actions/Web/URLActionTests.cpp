// Get URL and Open URL against a loopback server: parameters and queries, error statuses as
// results, firing without waiting, image and text bodies, the remote-trigger prefix, strict URL
// parsing, and opening through a desktop entry of the test's own whose program records its
// arguments.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include "Actions/ActionTestSupport.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Actions/Web/AGetURL.h"
#include "Actions/Web/AOpenURL.h"
#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "TestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "Utility/Text/QVStringExtension.h"

using namespace ExecutorTest;

namespace URLActionTests
{
// Answers each GET with the status and body set for its path (query included), else 200 with
// the request target as the body; records every request target.
class WebServer
{
public:
    WebServer()
    {
        QObject::connect(&mServer, &QTcpServer::newConnection,
                         [this]
                         {
                             while (QTcpSocket* socket = mServer.nextPendingConnection())
                                 QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                                  [this, socket] { Answer(socket); });
                         });
        mServer.listen(QHostAddress::LocalHost);
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(mServer.serverPort()); }
    // `declared` (when not -1) is the length announced, to send less than promised.
    void Serve(const QString& target, int status, const QByteArray& type, const QByteArray& body,
               qsizetype declared = -1)
    {
        mAnswers.insert(target, {status, type, body, declared});
    }
    const QStringList& Targets() const { return mTargets; }

private:
    struct Answer_
    {
        int status;
        QByteArray type;
        QByteArray body;
        qsizetype declared = -1;
    };
    void Answer(QTcpSocket* socket)
    {
        QByteArray& request = mPartial[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QString target = QString::fromLatin1(request.split(' ').value(1));
        mPartial.remove(socket);
        mTargets << target;
        const Answer_ answer = mAnswers.value(target, {200, "text/plain", target.toLatin1(), -1});
        const qsizetype length = answer.declared >= 0 ? answer.declared : answer.body.size();
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " Status\r\nContent-Type: " +
                      answer.type + "\r\nContent-Length: " + QByteArray::number(length) +
                      "\r\nConnection: close\r\n\r\n" + answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QHash<QString, Answer_> mAnswers;
    QStringList mTargets;
    QHash<QTcpSocket*, QByteArray> mPartial;
};

QString Variable(const QString& name)
{
    return QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(), name,
                                        QVVariables::AllowNil::Yes)
        .value_or(QStringLiteral("(none)"));
}

QByteArray FixtureBytes(const QString& name)
{
    QFile file(TestSupport::Fixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class URLActionRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        QVVariables::Start();
    }
    void TearDown() override
    {
        ExecutorFixture::TearDown();
        QVVariables::Finish();
    }

    // Runs the action in a list; its failure message, or "" when it succeeded.
    QString Run(const QVariantMap& dictionary)
    {
        QString result = QStringLiteral("(not reached)");
        auto after = NewProbe();
        after->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load(dictionary));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [this]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            20));
        return result == QLatin1String("OK") ? QString() : result;
    }

    WebServer mServer;
};

QVariantMap GetURL(const QString& url, const QVariantMap& extra = {})
{
    QVariantMap dictionary{
        {"MacroActionType", "GetURL"}, {"URL", url}, {"DisplayKind", "Variable"}, {"Variable", "Got"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        dictionary.insert(it.key(), it.value());
    return dictionary;
}

TEST(URLParameters, EncodingAndQueryReplacement)
{
    const struct
    {
        ParameterProcessingModeType mode;
        QString parameter;
        QString encoded;
    } rows[] = {
        {kParameterProcessingSome, QStringLiteral("a=1&b=two words/é"),
         QStringLiteral("a=1&b=two%20words%2F%C3%A9")},
        {kParameterProcessingAll, QStringLiteral("a=1&b=two words"),
         QStringLiteral("a%3D1%26b%3Dtwo%20words")},
        {kParameterProcessingNone, QStringLiteral("a=1 b"), QStringLiteral("a=1 b")},
    };
    for (const auto& row : rows)
        EXPECT_EQ(EncodeURLParameter(row.parameter, row.mode), row.encoded);
    EXPECT_EQ(ReplaceURLQuery(QStringLiteral("http://h/p?old=1&x"), QStringLiteral("new=2")),
              QStringLiteral("http://h/p?new=2"));
    EXPECT_EQ(ReplaceURLQuery(QStringLiteral("http://h/p"), QStringLiteral("new")),
              QStringLiteral("http://h/p?new"));
    for (const char* bad : {"http://h/a b", "no scheme", "", "http://[::1"})
        EXPECT_FALSE(StrictURL(QString::fromUtf8(bad)).isValid()) << bad;
    EXPECT_TRUE(StrictURL(QStringLiteral("http://h/a%20b?x=1&y")).isValid());
}

TEST(URLActionKeys, RemoteTriggerDefaultsAndPrefixOnce)
{
    const QString prefix = qvr::localized(QStringLiteral("qvRemoteTriggerURLPrefix"));
    ASSERT_FALSE(prefix.isEmpty());
    AGetURL remote;
    remote.InitializeFromDictionary({{"RemoteTrigger", true}, {"URL", prefix + "key=1"}});
    EXPECT_EQ(remote.GetFullURL(prefix + "key=1"), prefix + "key=1");
    EXPECT_EQ(remote.GetFullURL(QStringLiteral("key=1")), prefix + "key=1");
    EXPECT_EQ(remote.GetDisplayKind(), kDisplayResultsNone);
    const QVariantMap saved = remote.CopyToPropertyList(false);
    EXPECT_FALSE(saved.contains("ParameterProcessing")); // All is the remote default
    EXPECT_EQ(saved.value("DisplayKind").toString(), u"None");

    AGetURL plain;
    plain.InitializeFromDictionary({{"URL", 7}});
    EXPECT_EQ(plain.CopyToPropertyList(false).value("URL").toString(), AGetURL::GetURLDefaultURL(false));
    EXPECT_EQ(plain.GetFullURL(prefix + "x"), prefix + "x");
    EXPECT_EQ(plain.GetDisplayKind(), kDisplayResultsVariable);

    // A chosen application that loads with no value falls back to the default handler.
    AOpenURL open;
    open.InitializeFromDictionary({{"IsDefaultApplication", false}, {"Application", QVariantMap()}});
    EXPECT_TRUE(open.IsDefaultApplication());
}

TEST_F(URLActionRun, FetchesIntoEachDisposal)
{
    const QString base = mServer.Base();
    mServer.Serve("/missing", 404, "text/html", "<html><body>not here</body></html>\n");
    const QByteArray png = FixtureBytes(QStringLiteral("Engine/ReadWrite/picture.png"));
    ASSERT_FALSE(png.isEmpty());
    mServer.Serve("/picture", 200, "image/png", png);
    QVVariables::Set(VariableInstanceInformation::FromCurrent(), QStringLiteral("Word"),
                     QStringLiteral("x y"), QVVariables::kFromEngineAction);

    const struct
    {
        QVariantMap action;
        QString got; // the variable's value afterwards
    } rows[] = {
        {GetURL(base + "/plain?kept=1"), "/plain?kept=1"},
        {GetURL(base + "/plain?old=1", {{"Parameter", "q=%Variable%Word%&r"}}), "/plain?q=x%20y&r"},
        {GetURL(base + "/plain?old=1", {{"Parameter", "q=%Variable%Word%"}, {"ParameterProcessing", "All"}}),
         "/plain?q%3Dx%20y"},
        // An empty parameter (after expansion) keeps the query.
        {GetURL(base + "/plain?kept=2", {{"Parameter", "%Variable%Nothing%"}}), "/plain?kept=2"},
        {GetURL(base + "/missing"), "<html><body>not here</body></html>"},
        {GetURL(base + "/missing", {{"TrimResults", false}}), "<html><body>not here</body></html>\n"},
        // Into a variable an image body is text.
        {GetURL(base + "/picture"), qvr::qvr_stringWithData(png).trimmed()},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.action.value("URL").toString().toStdString());
        EXPECT_EQ(Run(row.action), QString());
        EXPECT_EQ(Variable("Got"), row.got);
    }

    // File URLs are fetched too.
    const QString local = QDir::homePath() + QStringLiteral("/local file.txt");
    ASSERT_TRUE(TestSupport::WriteFile(local, "  from disk\n"));
    EXPECT_EQ(Run(GetURL(QUrl::fromLocalFile(local).toString(QUrl::FullyEncoded))), QString());
    EXPECT_EQ(Variable("Got"), u"from disk");

    // To a file, an image body is saved in the format of the path's extension.
    const QString saved = QDir::homePath() + QStringLiteral("/fetched.gif");
    EXPECT_EQ(Run(GetURL(base + "/picture", {{"DisplayKind", "File"}, {"SaveToPath", saved}})), QString());
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("GIF8"));
}

TEST_F(URLActionRun, FailuresAndFiringWithoutWaiting)
{
    const QString base = mServer.Base();
    // Get URL stops its macro on failure by default; these go on, so the failure can be read.
    const auto GetURL = [](const QString& url, QVariantMap extra = {})
    {
        extra.insert("StopOnFailure", false);
        return URLActionTests::GetURL(url, extra);
    };
    EXPECT_EQ(Run(GetURL(base + "/plain", {{"Parameter", "a b"}, {"ParameterProcessing", "None"}})),
              QVFormat(qvr::localized(QStringLiteral("GetURLInvalidURL")), base + "/plain?a b"));
    EXPECT_EQ(Run(GetURL(QStringLiteral("ftp://127.0.0.1/x"))),
              "Get URL failed with error only http, https and file URLs are fetched, not ftp");
    // Nothing listens on port 1 of the loopback address.
    const QString refused = Run(GetURL(QStringLiteral("http://127.0.0.1:1/")));
    EXPECT_TRUE(refused.startsWith("Get URL failed with error ")) << refused.toStdString();
    EXPECT_EQ(Run(GetURL(base + "/x", {{"DisplayKind", "File"}, {"SaveToPath", QDir::homePath()}})).left(16),
              "Get URL failed, ");
    EXPECT_EQ(Run(GetURL(QStringLiteral("file:///dev/zero"))),
              "Get URL failed with error /dev/zero is not a regular file");
    // A body cut short after a good status is a failure, not a result.
    mServer.Serve("/short", 200, "text/plain", "only part", 1000);
    const QString cut = Run(GetURL(base + "/short", {{"Variable", "Cut"}}));
    EXPECT_TRUE(cut.startsWith("Get URL failed with error ")) << cut.toStdString();
    EXPECT_EQ(QVVariables::GetWithPassword(VariableInstanceInformation::FromCurrent(), QStringLiteral("Cut"),
                                           QVVariables::AllowNil::Yes),
              std::nullopt);

    // Fired without waiting: the action is done before the server has answered.
    const qsizetype before = mServer.Targets().size();
    EXPECT_EQ(Run(GetURL(base + "/fired", {{"DisplayKind", "Asynchronously"}})), QString());
    EXPECT_TRUE(TestSupport::RunMainLoopUntil([&] { return mServer.Targets().size() > before; }, 10));
    EXPECT_EQ(mServer.Targets().last(), u"/fired");

    EXPECT_EQ(Run({{"MacroActionType", "OpenURL"}, {"URL", "%Variable%Word% no scheme"}}),
              QVFormat(qvr::localized(QStringLiteral("OpenURLInvalidURL")),
                       QStringLiteral("%Variable%Word% no scheme")));
}

TEST_F(URLActionRun, ATimeOutAbandonsTheRequest)
{
    // A server that takes the request and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QTcpSocket* connection = nullptr;
    QObject::connect(&silent, &QTcpServer::newConnection,
                     [&] { connection = silent.nextPendingConnection(); });
    QString result = QStringLiteral("(not reached)");
    auto after = NewProbe();
    after->onDo = [&] { result = HExecuteActionListManager::ExecutingActionResult(); };
    auto list = std::make_shared<HActionList>();
    list->AppendAction(
        Load(GetURL(QStringLiteral("http://127.0.0.1:%1/slow").arg(silent.serverPort()),
                    {{"TimeOutPeriod", 2.0}, {"TimeOutAbortsMacro", false}, {"Variable", "Slow"}})));
    list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
    const double start = Now();
    ExecutorFixture::Run(list);
    // The request arrives (the clock moves on by the executor's ticks only); then the clock runs
    // past the time-out.
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(
        [&]
        {
            if (!connection)
                Tick();
            return connection != nullptr;
        },
        10));
    EXPECT_LT(Now() - start, 1.5);
    mClock.Advance(2.5);
    EXPECT_TRUE(TestSupport::RunMainLoopUntil(
        [this]
        {
            Tick();
            return !HExecuteActionListManager::IsExecuting();
        },
        10));
    EXPECT_GE(Now() - start, 2.0);
    EXPECT_EQ(result, u"Timeout exceeded for action 0");
    // An answer that comes after the time-out reaches nobody.
    connection->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nlate");
    connection->disconnectFromHost();
    TestSupport::RunMainLoopUntil([&] { return connection->state() == QAbstractSocket::UnconnectedState; },
                                  10);
    const QString marker = QStringLiteral("late-marker");
    EXPECT_EQ(Run(GetURL(mServer.Base() + "/" + marker, {{"Variable", "After"}})), QString());
    EXPECT_EQ(Variable("After"), "/" + marker);
    EXPECT_EQ(Variable("Slow"), u"(none)");
}

} // namespace URLActionTests

// Feedback and crash reports as the maker's web site receives them (a loopback server stands in
// for it): the form's rules, the browser fallback when the post fails, the crash-report check's
// settings and its upload body, and the report a crashing program writes for itself.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "Defines/QVPreferences.h"
#include "EditorKit/QVDiagnostics.h"
#include "Feedback/FeedbackSender.h"
#include "LoopbackDataServer.h"
#include "OutsidePrograms.h"
#include "Platform/Clock.h"
#include "Platform/CrashReports.h"
#include "Platform/Folders.h"
#include "TestSupport.h"
#include "Utility/Network/ServiceRequest.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

using TestSupport::DataServer;

QString OpenedFile()
{
    return QDir::homePath() + QStringLiteral("/opened-url");
}

qint64 RealNow()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The test clock at the wall clock's time: report files carry real times.
void ClockAtRealTime()
{
    if (const auto clock = std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current()))
        clock->SetAbsoluteTime(double(RealNow() - 978307200));
}

QString WriteReport(const QString& name, const QByteArray& content)
{
    const QString folder = Platform::DiagnosticReportsFolder();
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(TestSupport::WriteFile(path, content));
    return path;
}

} // namespace

// The browser the fallback page opens in: records the address it was given.
QV_TEST_CHILD(RecordOpenedURL)
{
    QFile file(OpenedFile() + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(arguments.join(u'\n').toUtf8());
    file.close();
    return QFile::rename(OpenedFile() + QStringLiteral(".part"), OpenedFile()) ? 0 : 1;
}

// A program with the crash handler that then crashes.
QV_TEST_CHILD(CrashWithReporter)
{
    Platform::InstallCrashReporter("Quavrel Test");
    ::kill(::getpid(), SIGSEGV);
    return 0;
}

TEST(Feedback, FormFollowsTheEmptyFieldAndLineEndRules)
{
    QVPreferences::Set(QVPreferences::kFeedbackPlaceholderEmailID, QStringLiteral("none@example.com"));
    struct Case
    {
        const char* email;
        const char* subject;
        const char* feedback;
        const char* form;
    };
    const Case cases[] = {
        {"a@b", "Hi", "Text", "email=a%40b&subject=Hi&feedback=Text"},
        {"", "", "", "email=none%40example.com&subject=Quavrel%20Feedback&feedback=No%20Feedback"},
        {" a @b\t", "two\r\nlines\rend\n", "x\r\ny\rz\nw",
         "email=a%40b&subject=two%20%20lines%20end%20&feedback=x%0Ay%0Az%0Aw"},
        {"é@b", "&=?", "100%", "email=%C3%A9%40b&subject=%26%3D%3F&feedback=100%25"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(FeedbackSender::Form(QString::fromUtf8(c.email), QString::fromUtf8(c.subject),
                                       QString::fromUtf8(c.feedback)),
                  QString::fromUtf8(c.form));
    }
}

TEST(Feedback, PostsTheFormToTheMakersSite)
{
    DataServer server;
    server.Serve(QStringLiteral("/action/qvfeedback"), "thanks");
    QVPreferences::Set(QVPreferences::kMakerWebAddressID, server.Origin() + QStringLiteral("/"));
    FeedbackSender::Send(QStringLiteral("a@b"), QString(), QStringLiteral("line\r\nnext"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return server.Requests(QStringLiteral("/action/qvfeedback")) == 1; }));
    const DataServer::Received& received = server.Requested().back();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.headers.value("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received.body, "email=a%40b&subject=Quavrel%20Feedback&feedback=line%0Anext");
    EXPECT_EQ(received.headers.value("content-length"), QByteArray::number(received.body.size()));
    EXPECT_FALSE(received.headers.contains("cookie"));
}

TEST(Feedback, AFailedPostOpensTheFeedbackPageWithTheForm)
{
    if (QStandardPaths::findExecutable(TestSupport::OutsideProgram("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed (scripts/setup.sh installs libglib2.0-bin)";
    const QString applications = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(applications);
    TestSupport::WriteFile(applications + QStringLiteral("/qvtestbrowser.desktop"),
                           QStringLiteral("[Desktop Entry]\nType=Application\nName=Browser\n"
                                          "MimeType=x-scheme-handler/http;\nExec=%1 --qv-child RecordOpenedURL %u\n")
                               .arg(QCoreApplication::applicationFilePath())
                               .toUtf8());
    TestSupport::WriteFile(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"),
                           "[Default Applications]\nx-scheme-handler/http=qvtestbrowser.desktop\n");
    // A port nothing listens on: the server is down.
    QString origin;
    {
        DataServer closed;
        origin = closed.Origin();
    }
    QVPreferences::Set(QVPreferences::kMakerWebAddressID, origin);
    FeedbackSender::Send(QStringLiteral("a@b"), QStringLiteral("S"), QStringLiteral("M"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return QFile::exists(OpenedFile()); }, 40));
    QFile opened(OpenedFile());
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(opened.readAll()),
              origin + QStringLiteral("/form/feedback?email=a%40b&subject=S&feedback=M&qvfeedbackfail=1"));
}

TEST(Feedback, NothingIsSentWithoutASafeAddress)
{
    for (const char* address : {"", "http://example.com", "ftp://127.0.0.1", "http://user:pw@127.0.0.1"})
    {
        SCOPED_TRACE(address);
        EXPECT_FALSE(ServiceRequest::ServiceURL(QString::fromUtf8(address), QStringLiteral("/action/qvfeedback")));
    }
    EXPECT_TRUE(ServiceRequest::ServiceURL(QStringLiteral("https://example.com/"), QStringLiteral("/x")));
    EXPECT_TRUE(ServiceRequest::ServiceURL(QStringLiteral("http://localhost:9"), QStringLiteral("/x")));
}

TEST(Diagnostics, PreferenceIsReadByExactNameAndPostedWhenSet)
{
    const std::pair<const char*, QVSendDiagnosticPreference> stored[] = {
        {"Never", kQVSendDiagnosticNever}, {"Ask", kQVSendDiagnosticAsk},   {"Always", kQVSendDiagnosticAlways},
        {"always", kQVSendDiagnosticAsk},  {"", kQVSendDiagnosticAsk},
    };
    for (const auto& [name, value] : stored)
    {
        SCOPED_TRACE(name);
        QVPreferences::Set(QVPreferences::kSendDiagnosticsID, QString::fromUtf8(name));
        EXPECT_EQ(QVDiagnostics::GetPreference(), value);
    }
    QVPreferences::Remove(QVPreferences::kSendDiagnosticsID);
    EXPECT_EQ(QVDiagnostics::GetPreference(), kQVSendDiagnosticAsk);
    int posted = 0;
    const int observer = 0;
    XNotificationCenter::AddApplicationInternalObserver(
        &observer, [&](const XNotification&) { ++posted; }, QVDiagnostics::kSendDiagnosticsChangedNotification);
    QVDiagnostics::SetPreference(kQVSendDiagnosticNever);
    XNotificationCenter::RemoveApplicationInternalObserver(&observer);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kSendDiagnosticsID), QStringLiteral("Never"));
}

TEST(Diagnostics, UploadBodyJoinsTheNonEmptyReports)
{
    const QString first = WriteReport(QStringLiteral("Quavrel Engine_1_1.crash"), "first\n");
    const QString empty = WriteReport(QStringLiteral("Quavrel Engine_2_2.crash"), "");
    const QString second = WriteReport(QStringLiteral("Quavrel Editor_3_3.crash"), "second");
    const QString missing = Platform::DiagnosticReportsFolder() + QStringLiteral("/Quavrel gone.crash");
    EXPECT_EQ(QVDiagnostics::UploadBody({first, empty, missing, second}, QStringLiteral("me@x")),
              "From: me@x\n\nfirst\n\n====QVBREAK====\nFrom: me@x\n\nsecond");
    EXPECT_EQ(QVDiagnostics::UploadBody({empty, missing}, QString()), QByteArray());
    // A report is read up to its bound.
    const QString huge = WriteReport(QStringLiteral("Quavrel Engine_4_4.crash"),
                                     QByteArray(QVDiagnostics::kMostReportBytes + 10, 'x'));
    EXPECT_EQ(QVDiagnostics::UploadBody({huge}, QString()).size(), 8 + QVDiagnostics::kMostReportBytes);
}

TEST(Diagnostics, OnlyNewReportsOfTheTwoProgramsAreFound)
{
    WriteReport(QStringLiteral("Quavrel Engine_1_1.crash"), "a");
    WriteReport(QStringLiteral("Quavrel Editor_1_1.ips"), "b");
    WriteReport(QStringLiteral("Other_1_1.crash"), "c");
    WriteReport(QStringLiteral("Quavrel Engine.log"), "d");
    QDir().mkpath(Platform::DiagnosticReportsFolder() + QStringLiteral("/Quavrel folder.crash"));
    const QVDiagnostics::NewReports found = QVDiagnostics::FindNewReports(RealNow() - 100);
    QStringList names;
    for (const QString& file : found.files)
        names << QFileInfo(file).fileName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Quavrel Editor_1_1.ips"), QStringLiteral("Quavrel Engine_1_1.crash")}));
    EXPECT_GE(found.latest, RealNow() - 100);
    EXPECT_TRUE(QVDiagnostics::FindNewReports(found.latest).files.isEmpty());
}

// The check at launch, by setting: what reaches the server and what is stored.
TEST(Diagnostics, CheckForNewFollowsTheSetting)
{
    ClockAtRealTime();
    DataServer server;
    server.Serve(QStringLiteral("/action/qvreport"), "ok");
    QVPreferences::Set(QVPreferences::kMakerWebAddressID, server.Origin());
    QVPreferences::Set(QVPreferences::kSendDiagnosticsEmailID, QStringLiteral("me@x"));
    const auto check = [] {
        QVDiagnostics::CheckForNew();
        return TestSupport::RunMainLoopUntil(&QVDiagnostics::IsIdle);
    };

    // The first launch ever: reports already there are never offered.
    WriteReport(QStringLiteral("Quavrel Engine_1_1.crash"), "old");
    QVPreferences::Set(QVPreferences::kSendDiagnosticsID, QStringLiteral("Always"));
    ASSERT_TRUE(check());
    EXPECT_EQ(server.Requests(QStringLiteral("/action/qvreport")), 0);

    // Never: the stored time moves past the new report, nothing is sent.
    QVPreferences::Set(QVPreferences::kSendDiagnosticsLastDateID, RealNow() - 50);
    QVPreferences::Set(QVPreferences::kSendDiagnosticsID, QStringLiteral("Never"));
    ASSERT_TRUE(check());
    EXPECT_GE(QVPreferences::Get(QVPreferences::kSendDiagnosticsLastDateID), RealNow() - 5);
    EXPECT_EQ(server.Requests(QStringLiteral("/action/qvreport")), 0);

    // Always: two reports in one body, each handled once.
    QVPreferences::Set(QVPreferences::kSendDiagnosticsLastDateID, RealNow() - 50);
    WriteReport(QStringLiteral("Quavrel Editor_2_2.crash"), "second");
    QVPreferences::Set(QVPreferences::kSendDiagnosticsID, QStringLiteral("Always"));
    ASSERT_TRUE(check());
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return server.Requests(QStringLiteral("/action/qvreport")) == 1; }));
    const DataServer::Received& upload = server.Requested().back();
    EXPECT_EQ(upload.method, "POST");
    EXPECT_EQ(upload.headers.value("content-type"), "application/binary");
    EXPECT_EQ(upload.body, "From: me@x\n\nsecond\n====QVBREAK====\nFrom: me@x\n\nold");
    ASSERT_TRUE(check());
    EXPECT_EQ(server.Requests(QStringLiteral("/action/qvreport")), 1);

    // Ask, answered Ignore with "don't ask again": "Never" is stored and posted, the address kept.
    QVPreferences::Set(QVPreferences::kSendDiagnosticsLastDateID, RealNow() - 50);
    QVPreferences::Set(QVPreferences::kSendDiagnosticsID, QStringLiteral("Ask"));
    QStringList asked;
    QVDiagnostics::SetAskHook([&](const QStringList& files, const QString& email, auto answered) {
        asked = files;
        EXPECT_EQ(email, QStringLiteral("me@x"));
        answered({QVDiagnosticsWindowResult::kIgnore, QStringLiteral("new@x"), true});
    });
    int posted = 0;
    const int observer = 0;
    XNotificationCenter::AddApplicationInternalObserver(
        &observer, [&](const XNotification&) { ++posted; }, QVDiagnostics::kSendDiagnosticsChangedNotification);
    ASSERT_TRUE(check());
    XNotificationCenter::RemoveApplicationInternalObserver(&observer);
    QVDiagnostics::SetAskHook({});
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(QVDiagnostics::GetPreference(), kQVSendDiagnosticNever);
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kSendDiagnosticsEmailID), QStringLiteral("new@x"));
    EXPECT_EQ(server.Requests(QStringLiteral("/action/qvreport")), 1);
}

TEST(Diagnostics, ACrashingProgramLeavesItsReport)
{
    std::unique_ptr<QProcess> child = TestSupport::StartChild(QStringLiteral("CrashWithReporter"));
    ASSERT_TRUE(child->waitForStarted(30000));
    const qint64 pid = child->processId();
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
    const QStringList reports = QDir(Platform::DiagnosticReportsFolder())
                                    .entryList({QStringLiteral("Quavrel Test_%1_*.crash").arg(pid)},
                                               QDir::Files);
    ASSERT_EQ(reports.size(), 1) << QDir(Platform::DiagnosticReportsFolder()).entryList().join(u' ').toStdString();
    QFile report(Platform::DiagnosticReportsFolder() + QLatin1Char('/') + reports.first());
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.startsWith("Signal: 11 (SEGV)\nTime: ")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nBacktrace:\n")) << text.toStdString();
    EXPECT_EQ(report.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(QVDiagnostics::FindNewReports(0).files.contains(report.fileName()));
}

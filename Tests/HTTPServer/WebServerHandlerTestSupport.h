// The web request handler's tests: a macro domain with one public macro (a Public Web trigger)
// and one that only the authenticated pages offer, an executor that records what it is asked to
// run, a clipboard in memory, the test clock and one user with a password.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "Actions/Executor/HExecuteActionListManager.h"
#include "Actions/Framework/HExecutorInterface.h"
#include "Defines/QVPreferences.h"
#include "HTTPServer/WebServerHandler.h"
#include "HTTPServer/WebServerInterface.h"
#include "Macros/MMacro.h"
#include "Macros/MacroTestSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Clock.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "TestSupport.h"
#include "Utility/Network/WebServerPasswordDigest.h"

namespace WebServerTests
{

inline const QString kPublicUID = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A1");
inline const QString kPrivateUID = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A2");
inline const QString kUser = QStringLiteral("user");
inline const QString kPassword = QStringLiteral("pass");
inline const QString kSalt = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
// 2026-03-04 05:06:07 GMT, a Wednesday, in seconds since 2001.
inline constexpr double kNow = 1772600767.0 - 978307200.0;

struct Response
{
    QByteArray statusLine;
    std::vector<std::pair<QByteArray, QByteArray>> fields;
    QByteArray body;
    bool close = false;
    uint32_t contentLength = 0;

    std::optional<QByteArray> Field(const QByteArray& name) const
    {
        for (const auto& [fieldName, value] : fields)
            if (fieldName == name)
                return value;
        return std::nullopt;
    }
    QList<QByteArray> FieldNames() const
    {
        QList<QByteArray> names;
        for (const auto& field : fields)
            names << field.first;
        return names;
    }
};

inline Response Parse(const QByteArray& bytes)
{
    Response response;
    const qsizetype end = bytes.indexOf("\r\n\r\n");
    EXPECT_GE(end, 0) << bytes.toStdString();
    if (end < 0)
        return response;
    const QList<QByteArray> lines = bytes.left(end).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i)
    {
        QByteArray line = lines[i];
        EXPECT_TRUE(line.endsWith('\r') || i == lines.size() - 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (i == 0)
        {
            response.statusLine = line;
            continue;
        }
        const qsizetype colon = line.indexOf(": ");
        EXPECT_GT(colon, 0) << line.toStdString();
        response.fields.emplace_back(line.left(colon), line.mid(colon + 2));
    }
    response.body = bytes.mid(end + 4);
    return response;
}

struct MacroRun
{
    QString uid;
    QString triggerBase;
    QString trigger;
    QString value;
};

class RecordingExecutor final : public HExecutorInterface
{
public:
    explicit RecordingExecutor(std::vector<MacroRun>* runs) : mRuns(runs) {}
    void ExecuteMacro(ExecuteActionListDisplay, const MMacro& macro, const QString& triggerBase, const QString& trigger,
                      const QString& triggerValue, const std::optional<HStartVariables>&, const TBaseTrigger*,
                      const QUuid&) override
    {
        mRuns->push_back({macro.GetUID(), triggerBase, trigger, triggerValue});
    }

private:
    std::vector<MacroRun>* mRuns;
};

inline QVariantMap Macro(const QString& name, const QString& uid, const QVariantMap& trigger)
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), uid},
            {QStringLiteral("Triggers"), QVariantList{trigger}},
            {QStringLiteral("Actions"), QVariantList()}};
}

inline QVariantMap PublicWebTrigger()
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("PublicWeb")}};
}

inline QVariantMap HotKeyTrigger()
{
    return {{QStringLiteral("MacroTriggerType"), QStringLiteral("HotKey")},
            {QStringLiteral("KeyCode"), qint64(1)},
            {QStringLiteral("Modifiers"), qint64(256)}};
}

class HandlerTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestSupport::PrivateBus());
        MacroTests::ModelTest::SetUp();
        mClock = std::make_shared<Platform::TestClock>();
        Platform::Clock::Install(mClock);
        mClock->SetAbsoluteTime(kNow);
        HExecutorInterface::Install(std::make_shared<RecordingExecutor>(&mRuns));
        Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
        XClipboardHistory::ResetForTesting();
        WebServerHandler::ResetForTesting();
        WebServerInterface::SetPortsForTesting(4490, 4491);
        QVPreferences::Set(QVPreferences::kWebServerUsernameID, kUser);
        QVPreferences::Set(QVPreferences::kWebServerPasswordSaltID, kSalt);
        QVPreferences::Set(QVPreferences::kWebServerPasswordID, WebServerPasswordDigest(kSalt, kPassword));
        LoadMacros({Macro(QStringLiteral("Public <Macro>"), kPublicUID, PublicWebTrigger()),
                    Macro(QStringLiteral("Private Macro"), kPrivateUID, HotKeyTrigger())});
    }
    void TearDown() override
    {
        using namespace QVPreferences;
        for (const PreferenceID* id : std::initializer_list<const PreferenceID*>{
                 &kWebServerUsernameID, &kWebServerPasswordID, &kWebServerPasswordSaltID, &kWebBrowserAccessEnabledID,
                 &kiPhoneAccessEnabledID, &kWebServerReceiveClipboardsID, &kWebServerCustomStylesID,
                 &kWebServerMaxClipboardBytesID, &kWebServerReplaceCurrentClipboardID})
            Remove(*id);
        WebServerHandler::SetResourceFolderForTesting(QString());
        WebServerInterface::SetPortsForTesting(0, 0);
        XClipboardHistory::ResetForTesting();
        Platform::XPasteboard::Install(nullptr);
        HExecuteActionListManager::InstallExecutorInterface();
        Platform::Clock::Install(nullptr);
        MacroTests::ModelTest::TearDown();
    }

    void LoadMacros(const QVariantList& macros)
    {
        try
        {
            mDomain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
              QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Web")},
                                       {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A0")},
                                       {QStringLiteral("Macros"), macros}}}}},
            std::nullopt);
        mDomain->AdjustMacrosForFrontApp();
        }
        catch (const XException& e)
        {
            ADD_FAILURE() << e.Message().toStdString() << " " << e.Location().toStdString();
        }
    }

    static QByteArray Credentials(const QString& user, const QString& password)
    {
        return "Authorization: Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64() + "\r\n";
    }
    static QByteArray GoodCredentials() { return Credentials(kUser, kPassword); }

    // `lines` is the request line and fields, each ended by CR LF, without the empty line.
    static Response Send(const QByteArray& lines, bool secure = false, const std::optional<QByteArray>& body = std::nullopt)
    {
        Response response;
        const QByteArray bytes =
            WebServerHandler::HandleRequest(secure, lines + "\r\n", body, response.close, response.contentLength);
        const bool close = response.close;
        const uint32_t length = response.contentLength;
        response = Parse(bytes);
        response.close = close;
        response.contentLength = length;
        return response;
    }
    static Response Get(const QByteArray& target, bool secure = false, const QByteArray& extra = QByteArray())
    {
        return Send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:4490\r\n" + extra, secure);
    }

    std::shared_ptr<Platform::TestClock> mClock;
    std::vector<MacroRun> mRuns;
};

} // namespace WebServerTests

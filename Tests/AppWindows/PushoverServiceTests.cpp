// The editor's calls of the push-message service against a loopback server: what is sent, what
// each reply makes of the result, the sound list kept from the service, and the sound pop-up.
#include <gtest/gtest.h>

#include <QUuid>

#include "ActionEditors/Notifications/PushoverSoundMenus.h"
#include "Actions/Notifications/QVPushoverService.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "LoopbackDataServer.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

using TestSupport::DataServer;

const QString kToken = QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
const QString kUser = QStringLiteral("uuuuuuuuuuuuuuuuuuuuuuuuuuuuuu");

class PushoverService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVPushover::ResetForTesting();
        QVPreferences::Remove(QVPreferences::kPushoverSoundsID);
        QVPreferences::Set(QVPreferences::kPushoverAPIAddressID, server.Origin());
        XNotificationCenter::AddApplicationInternalObserver(
            this, [this](const XNotification& n) { results << n.userInfo.value_or(QVariantMap()); },
            QVPushover::kValidatePushoverResultNotification);
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveApplicationInternalObserver(this);
        QVPreferences::Remove(QVPreferences::kPushoverAPIAddressID);
    }
    // The result posted for `uuid`, once it comes.
    std::optional<QVariantMap> ResultFor(const QString& uuid)
    {
        const auto find = [&]() -> std::optional<QVariantMap> {
            for (const QVariantMap& result : results)
                if (result.value("UUID").toString() == uuid)
                    return result;
            return std::nullopt;
        };
        if (!TestSupport::RunMainLoopUntil([&] { return find().has_value(); }))
            return std::nullopt;
        return find();
    }
    static QString NewUUID() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    DataServer server;
    QList<QVariantMap> results;
};

TEST_F(PushoverService, InvalidInputsAreAnsweredWithoutARequest)
{
    const QString uuid = NewUUID();
    QVPushover::ValidateToken(uuid, QStringLiteral("abcdefghijklmnopqrs")); // 19 letters
    const QString user = NewUUID();
    QVPushover::ValidateUser(user, kToken, kUser, QStringLiteral("bad device!"));
    const QString sounds = NewUUID();
    QVPushover::UpdateSounds(sounds, QStringLiteral("short"));
    for (const QString& id : {uuid, user, sounds})
    {
        const std::optional<QVariantMap> result = ResultFor(id);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->value("Valid"), QVariant(false));
        EXPECT_EQ(result->value("Devices").toStringList(), QStringList());
    }
    // No address: nothing is sent either.
    QVPreferences::Set(QVPreferences::kPushoverAPIAddressID, QString());
    const QString unset = NewUUID();
    QVPushover::ValidateToken(unset, kToken);
    ASSERT_TRUE(ResultFor(unset));
    EXPECT_EQ(ResultFor(unset)->value("Valid"), QVariant(false));
    EXPECT_TRUE(server.Requested().empty());
}

TEST_F(PushoverService, UserChecksReadTheDevicesOnlyFromAListOfNames)
{
    struct Case
    {
        const char* reply;
        bool valid;
        QStringList devices;
    };
    const Case cases[] = {
        {R"({"status":1,"devices":["phone","tablet"]})", true, {"phone", "tablet"}},
        {R"({"status":1})", true, {}},
        {R"({"status":1,"devices":5})", true, {}},
        {R"({"status":1,"devices":["phone",2]})", true, {}},
        {R"({"status":0,"devices":["phone"]})", false, {}},
        {R"({"status":"1"})", false, {}},
        {"not json", false, {}},
    };
    server.Serve(QStringLiteral("/1/sounds.json?token=") + kToken, R"({"status":0})");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reply);
        server.Serve(QStringLiteral("/1/users/validate.json"), c.reply);
        const QString uuid = NewUUID();
        QVPushover::ValidateUser(uuid, kToken, kUser, QStringLiteral("phone"));
        const std::optional<QVariantMap> result = ResultFor(uuid);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->value("Valid"), QVariant(c.valid));
        EXPECT_EQ(result->value("Devices").toStringList(), c.devices);
    }
    const DataServer::Received& sent = server.Requested().front();
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.headers.value("content-type"), "application/json");
    EXPECT_EQ(sent.body, QStringLiteral(R"({"device":"phone","token":"%1","user":"%2"})").arg(kToken, kUser).toUtf8());
}

TEST_F(PushoverService, AGoodTokenFetchesTheSoundListOnceItIsAcceptable)
{
    // Nine sounds are not a list: the answer is still valid, nothing is stored.
    server.Serve(QStringLiteral("/1/apps/limits.json?token=") + kToken, R"({"status":1})");
    QByteArray nine = R"({"status":1,"sounds":{)";
    for (int i = 0; i < 9; ++i)
        nine += QByteArray(i ? "," : "") + "\"s" + QByteArray::number(i) + "\":\"S\"";
    server.Serve(QStringLiteral("/1/sounds.json?token=") + kToken, nine + "}}");
    const QString uuid = NewUUID();
    QVPushover::ValidateToken(uuid, kToken);
    ASSERT_TRUE(ResultFor(uuid));
    EXPECT_EQ(ResultFor(uuid)->value("Valid"), QVariant(true));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results[1].value("Valid"), QVariant(true));
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kPushoverSoundsID), std::nullopt);

    // An acceptable list is stored and listed; the automatic fetch then stops for the run.
    server.Serve(QStringLiteral("/1/sounds.json?token=") + kToken,
                 R"j({"status":1,"sounds":{"pushover":"Pushover","a":"Alpha","b":"beta","c":"Gamma","d":"Delta (long)",)j"
                 R"j("e":"Echo","f":"Foxtrot","g":"Golf","none":"Quiet","vibrate":"Buzz"}})j");
    const QString again = NewUUID();
    QVPushover::ValidateToken(again, kToken);
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return results.size() == 4; }));
    ASSERT_TRUE(QVPreferences::Get(QVPreferences::kPushoverSoundsID));
    QStringList titles;
    for (const PushoverSound& sound : QVPushover::ListSounds())
        titles << QStringLiteral("%1:%2").arg(sound.i_sortorder).arg(sound.i_title);
    EXPECT_EQ(titles, (QStringList{"1:User Default", "2:Quiet", "3:Buzz", "10:Pushover", "15:Alpha", "15:beta",
                                   "15:Echo", "15:Foxtrot", "15:Gamma", "15:Golf", "20:Delta (long)"}));
    const QString third = NewUUID();
    QVPushover::ValidateToken(third, kToken);
    ASSERT_TRUE(ResultFor(third));
    const qsizetype soundRequests = server.Requests(QStringLiteral("/1/sounds.json?token=") + kToken);
    EXPECT_EQ(soundRequests, 2);
}

TEST_F(PushoverService, SoundPopupGroupsTheListAndKeepsAnUnknownCode)
{
    QVPopUpButton popup;
    QVPushover::SetPopupMenuButton(&popup, QStringLiteral("bike"), QStringLiteral("Fallback"));
    ASSERT_EQ(popup.menu()->items().size(), 1);
    EXPECT_EQ(popup.titleOfSelectedItem(), QStringLiteral("Bike"));
    QVPushover::SetPopupMenuButton(&popup, QStringLiteral("mystery"), QStringLiteral("Fallback"));
    EXPECT_EQ(popup.titleOfSelectedItem(), QStringLiteral("Fallback"));

    QObject target;
    QVPushover::FillPopupMenuButton(&popup, &target, "doSound:", QStringLiteral("mystery"), QStringLiteral("Mystery"));
    const QList<QAction*> actions = popup.menu()->actions();
    ASSERT_EQ(actions.size(), 26); // 23 sounds and the default, a separator, the unknown code
    EXPECT_EQ(actions[0]->text(), QStringLiteral("User Default"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Vibrate Only"));
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Pushover (default)"));
    EXPECT_EQ(actions[5]->text(), QStringLiteral("Bike"));
    EXPECT_EQ(popup.titleOfSelectedItem(), QStringLiteral("Mystery"));
    const auto* last = qobject_cast<QVMenuItem*>(actions.last());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->target(), &target);
    EXPECT_EQ(last->representedObject().value<PushoverSound>().i_sortorder, 99);
    QVPushover::FillPopupMenuButton(&popup, &target, "doSound:", QString(), QStringLiteral("Mystery"));
    EXPECT_EQ(popup.indexOfSelectedItem(), 0);
}

} // namespace

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "MFramework/WebServerPassword.h"
#include "Utility/Files/MMD5.h"
#include "Utility/Network/WebServerPasswordDigest.h"

using namespace QVPreferences;

class WebServerPasswordTest : public testing::Test
{
protected:
    void TearDown() override
    {
        for (const PreferenceID* id : {static_cast<const PreferenceID*>(&kWebServerUsernameID),
                                       static_cast<const PreferenceID*>(&kWebServerPasswordID),
                                       static_cast<const PreferenceID*>(&kWebServerPasswordLengthID),
                                       static_cast<const PreferenceID*>(&kWebServerPasswordSaltID),
                                       static_cast<const PreferenceID*>(&kWebBrowserAccessEnabledID),
                                       static_cast<const PreferenceID*>(&kiPhoneAccessEnabledID),
                                       static_cast<const PreferenceID*>(&kWebServerReceiveClipboardsID),
                                       static_cast<const PreferenceID*>(&kWebServerReplaceCurrentClipboardID)})
            Remove(*id);
    }
    static void Store(const QString& user, const QString& password)
    {
        Set(kWebServerUsernameID, user);
        Set(kWebServerPasswordID, WebServerPasswordDigest(WebServerPassword::GetWebServerPasswordSalt(), password));
    }
};

TEST_F(WebServerPasswordTest, TheDigestIsTheMD5OfTheFilledInTemplate)
{
    EXPECT_EQ(WebServerPasswordDigest(QStringLiteral("S"), QStringLiteral("pw")),
              MMD5::SimpleGetString(QByteArray("Quavrel:S:pw:webpwd")));
    EXPECT_EQ(WebServerPasswordDigest(QStringLiteral("S"), QStringLiteral("é")),
              MMD5::SimpleGetString(QStringLiteral("Quavrel:S:é:webpwd").toUtf8()));
}

TEST_F(WebServerPasswordTest, ChecksNeedTheExactNameAndTheStoredDigest)
{
    // Nothing stored: every pair fails, the empty password included.
    for (const char* password : {"", "pass", "logout"})
        EXPECT_FALSE(WebServerPassword::Check(WebServerPassword::GetUsername(), QString::fromLatin1(password)));
    EXPECT_FALSE(WebServerPassword::GetEncodedWebServerPassword());

    Store(QStringLiteral("Alice"), QStringLiteral("secret"));
    const struct
    {
        const char* name;
        const char* password;
        bool expected;
    } cases[] = {
        {"Alice", "secret", true},  {"alice", "secret", false}, {"Alice", "Secret", false},
        {"Alice", "", false},       {"", "secret", false},      {"Alice ", "secret", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebServerPassword::Check(QString::fromLatin1(c.name), QString::fromLatin1(c.password)), c.expected)
            << c.name << ":" << c.password;

    // A digest written in lower-case digits never matches: the computed one is upper case.
    Set(kWebServerPasswordID, WebServerPassword::GetEncodedWebServerPassword()->toLower());
    EXPECT_FALSE(WebServerPassword::Check(QStringLiteral("Alice"), QStringLiteral("secret")));
    Set(kWebServerPasswordID, QString());
    EXPECT_FALSE(WebServerPassword::GetEncodedWebServerPassword());
}

TEST_F(WebServerPasswordTest, AnEmptyNameNeverPasses)
{
    Set(kWebServerUsernameID, QString());
    EXPECT_EQ(WebServerPassword::GetUsername(), QString());
    EXPECT_FALSE(WebServerPassword::CheckUsername(QString()));
    Remove(kWebServerUsernameID);
    EXPECT_EQ(WebServerPassword::GetUsername(), QStringLiteral("Unnamed"));
    EXPECT_TRUE(WebServerPassword::CheckUsername(QStringLiteral("Unnamed")));
}

TEST_F(WebServerPasswordTest, ANewSaltInvalidatesTheStoredDigest)
{
    const QString salt = WebServerPassword::GetWebServerPasswordSalt();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$")).match(salt).hasMatch())
        << salt.toStdString();
    EXPECT_EQ(Get(kWebServerPasswordSaltID), salt);
    EXPECT_EQ(WebServerPassword::GetWebServerPasswordSalt(), salt);

    Store(QStringLiteral("Bob"), QStringLiteral("pw"));
    EXPECT_TRUE(WebServerPassword::Check(QStringLiteral("Bob"), QStringLiteral("pw")));
    Remove(kWebServerPasswordSaltID);
    EXPECT_FALSE(WebServerPassword::Check(QStringLiteral("Bob"), QStringLiteral("pw")));
    EXPECT_NE(WebServerPassword::GetWebServerPasswordSalt(), salt);
}

TEST_F(WebServerPasswordTest, SwitchesHaveTheirDefaultsAndFollowTheEditor)
{
    EXPECT_TRUE(WebServerPassword::BrowserAccessEnabled());
    EXPECT_TRUE(WebServerPassword::iPhoneAccessEnabled());
    // Receiving clipboards waits for the user to turn it on.
    EXPECT_FALSE(WebServerPassword::ReceiveClipboardAccessEnabled());
    EXPECT_FALSE(WebServerPassword::ReplaceCurrentClipboardEnabled());
    SetBoolean(kWebServerReceiveClipboardsID, true);
    EXPECT_TRUE(WebServerPassword::ReceiveClipboardAccessEnabled());
    SetBoolean(kWebBrowserAccessEnabledID, false);
    SetBoolean(kiPhoneAccessEnabledID, false);
    SetBoolean(kWebServerReceiveClipboardsID, false);
    SetBoolean(kWebServerReplaceCurrentClipboardID, true);
    EXPECT_FALSE(WebServerPassword::BrowserAccessEnabled());
    EXPECT_FALSE(WebServerPassword::iPhoneAccessEnabled());
    EXPECT_FALSE(WebServerPassword::ReceiveClipboardAccessEnabled());
    EXPECT_TRUE(WebServerPassword::ReplaceCurrentClipboardEnabled());
}

TEST_F(WebServerPasswordTest, ASetPasswordIsKeptOnlyAsItsDigestAndLength)
{
    EXPECT_FALSE(WebServerPassword::PlausibleLogin());
    // No user name stored: the login takes the unnamed default, so a password makes it plausible.
    WebServerPassword::SetPassword(QStringLiteral("secret"));
    EXPECT_EQ(WebServerPassword::GetPasswordLength(), 6u);
    EXPECT_TRUE(WebServerPassword::PlausibleLogin());
    EXPECT_TRUE(WebServerPassword::Check(WebServerPassword::GetUsername(), QStringLiteral("secret")));
    EXPECT_FALSE(Get(kWebServerPasswordID).contains(QStringLiteral("secret")));
    // An empty password stores a length of 0: no login can succeed.
    WebServerPassword::SetPassword(QString());
    EXPECT_EQ(WebServerPassword::GetPasswordLength(), 0u);
    EXPECT_FALSE(WebServerPassword::PlausibleLogin());
    // An empty user name stored is no login either.
    WebServerPassword::SetPassword(QStringLiteral("x"));
    Set(kWebServerUsernameID, QString());
    EXPECT_FALSE(WebServerPassword::PlausibleLogin());
    // A stored length is read back within the mask's bound.
    Set(kWebServerPasswordLengthID, uint32_t(5000));
    EXPECT_EQ(WebServerPassword::GetPasswordLength(), WebServerPassword::kMaximumPasswordLength);
}

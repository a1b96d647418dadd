// The macro editor's line about the web server: the sentence for the server's settings, taken
// again whenever the settings announce a new status; and the new-action button, whose title
// stands one point higher than a plain button's.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>

#include "Defines/QVPreferences.h"
#include "MacroEditWindowTest.h"
#include "Preferences/PreferencesWebServerController.h"
#include "UITestSupport.h"
#include "MFramework/WebServerPassword.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XNotificationCenter.h"

using namespace QVPreferences;

namespace
{
void ForgetWebServerSettings()
{
    for (const PreferenceID* id :
         {static_cast<const PreferenceID*>(&kWebServerEnabledID), static_cast<const PreferenceID*>(&kWebServerHTTPPortID),
          static_cast<const PreferenceID*>(&kWebBrowserAccessEnabledID),
          static_cast<const PreferenceID*>(&kiPhoneAccessEnabledID),
          static_cast<const PreferenceID*>(&kWebServerReceiveClipboardsID),
          static_cast<const PreferenceID*>(&kWebServerUsernameID), static_cast<const PreferenceID*>(&kWebServerPasswordID),
          static_cast<const PreferenceID*>(&kWebServerPasswordLengthID),
          static_cast<const PreferenceID*>(&kWebServerPasswordSaltID)})
        Remove(*id);
}

// The topmost row of `image` that holds a pixel much darker than the button's face at the
// middle column band, or -1.
int TopInkRow(const QImage& image)
{
    const QRgb face = image.pixel(2, image.height() / 2);
    for (int y = 0; y < image.height(); ++y)
        for (int x = image.width() / 4; x < image.width() * 3 / 4; ++x)
            if (qGray(face) - qGray(image.pixel(x, y)) > 96)
                return y;
    return -1;
}
} // namespace

TEST(WebServerStatusSentence, TheKeyFollowsTheServerAndItsLogin)
{
    ForgetWebServerSettings();
    const struct
    {
        bool enabled;
        bool browser;
        bool phone;
        bool clipboards;
        const char* password;
        const char* key;
    } cases[] = {
        {false, true, true, true, "pw", "WebServerTriggerDisabledDescription"},
        // No password: the phone digit is 0 even with phone access on.
        {true, true, true, true, "", "WebServerTriggerAuthention0Browser1iPhone0Clipboards1"},
        {true, true, true, true, "pw", "WebServerTriggerAuthention1Browser1iPhone1Clipboards1"},
        {true, false, true, false, "pw", "WebServerTriggerAuthention1Browser0iPhone1Clipboards0"},
        {true, true, false, false, "", "WebServerTriggerAuthention0Browser1iPhone0Clipboards0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        SetBoolean(kWebServerEnabledID, c.enabled);
        SetBoolean(kWebBrowserAccessEnabledID, c.browser);
        SetBoolean(kiPhoneAccessEnabledID, c.phone);
        SetBoolean(kWebServerReceiveClipboardsID, c.clipboards);
        WebServerPassword::SetPassword(QString::fromLatin1(c.password));
        EXPECT_EQ(PreferencesWebServerController::statusKeyForBaseKey(u"WebServerTrigger"_qs), QString::fromLatin1(c.key));
        const QString sentence = PreferencesWebServerController::webServerTriggerStatusDescription();
        // Every state has its own text.
        EXPECT_NE(sentence, QString::fromLatin1(c.key));
        EXPECT_EQ(sentence, qvr::localized(QString::fromLatin1(c.key)));
    }
    ForgetWebServerSettings();
}

TEST(WebServerStatusSentence, APortOutsideTheAllowedRangeReadsAsTheDefault)
{
    const struct
    {
        uint32_t stored;
        uint32_t read;
    } cases[] = {{1023, 4490}, {1024, 1024}, {65534, 65534}, {65535, 4490}, {0, 4490}};
    for (const auto& c : cases)
    {
        Set(kWebServerHTTPPortID, c.stored);
        EXPECT_EQ(PreferencesWebServerController::serverPort(), c.read) << c.stored;
    }
    ForgetWebServerSettings();
}

class MacroEditWebServerLineTest : public MacroEditWindowTest
{
protected:
    void SetUp() override
    {
        ForgetWebServerSettings();
        OpenOver(QVariantList{QVariantMap{
            {u"UID"_qs, u"5E8A0000-0000-4000-8000-000000000001"_qs},
            {u"Name"_qs, u"Served"_qs},
            {u"Macros"_qs, QVariantList{QVariantMap{{u"UID"_qs, u"5E8A0000-0000-4000-8000-000000000002"_qs},
                                                    {u"Name"_qs, u"Web"_qs},
                                                    {u"Triggers"_qs, QVariantList()},
                                                    {u"Actions"_qs, QVariantList()}}}}}});
    }
    void TearDown() override
    {
        MacroEditWindowTest::TearDown();
        ForgetWebServerSettings();
    }
};

TEST_F(MacroEditWebServerLineTest, TheLineFollowsTheAnnouncedStatus)
{
    ASSERT_TRUE(TestSupport::PrivateBus());
    QVTextField* line = mPane->webServerStatus();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->stringValue(), qvr::localized(u"WebServerTriggerDisabledDescription"_qs));
    EXPECT_FALSE(line->isHidden());

    // The settings change; the line shows the new state once the status is announced.
    SetBoolean(kWebServerEnabledID, true);
    WebServerPassword::SetPassword(u"pw"_qs);
    // Receiving clipboards stays off until turned on.
    const QString expected = qvr::localized(u"WebServerTriggerAuthention1Browser1iPhone1Clipboards0"_qs);
    XNotificationCenter::PostNotification(u"QV_WebServerStatusChanged"_qs,
                                          QVariantMap{{u"Status"_qs, u"ignored: the editor reads its own"_qs}});
    ASSERT_TRUE(TestSupport::DrainBus());
    ASSERT_TRUE(RunMainLoopUntil([&] { return line->stringValue() == expected; }, 5)) << line->stringValue().toStdString();
}

TEST_F(MacroEditWebServerLineTest, TheNewActionTitleStandsOnePointHigher)
{
    QVButton* button = mPane->newActionButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->titleBaselineOffset(), 1);
    // (Drawn as it is where its command is built.)
    button->setEnabled(true);
    // The same button drawn with the title where the style puts it, then raised again.
    button->setTitleBaselineOffset(0);
    const QImage plain = button->button()->grab().toImage();
    button->setTitleBaselineOffset(1);
    const QImage raised = button->button()->grab().toImage();
    const int plainTop = TopInkRow(plain);
    ASSERT_GE(plainTop, 1) << "the title draws ink";
    EXPECT_EQ(TopInkRow(raised), plainTop - 1);
}

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "LogTestSupport.h"
#include "Platform/MusicPlayer.h"
#include "Platform/SessionBus.h"
#include "Platform/SystemInfo.h"
#include "TestSupport.h"
#include "Utility/Text/QVDisplayText.h"
#include "Utility/Tokens/OtherApplicationTokens.h"
#include "Utility/Tokens/TokenText.h"

namespace
{

QString Expand(const QString& text, float* saved = nullptr)
{
    return TokenText::GetResult(text, {.timeSaved = saved});
}

class FakeSystemInfo : public Platform::SystemInfo
{
public:
    QStringList addresses;
    QStringList IPv4Addresses() override { return addresses; }
};

class FakePlayer : public Platform::MusicPlayer
{
public:
    bool running = true;
    std::optional<QString> status = QStringLiteral("Playing");
    std::optional<QVariantMap> metadata;
    bool IsRunning() override { return running; }
    std::optional<QString> PlaybackStatus() override { return status; }
    std::optional<QVariantMap> Metadata() override { return metadata; }
};

struct CaseInOtherApplicationToken
{
    const char* text;
    const char* expected;
    float saved;
};

void Check(std::initializer_list<CaseInOtherApplicationToken> cases)
{
    for (const CaseInOtherApplicationToken& c : cases)
    {
        SCOPED_TRACE(c.text);
        float saved = 0;
        EXPECT_EQ(Expand(QString::fromUtf8(c.text), &saved), QString::fromUtf8(c.expected));
        EXPECT_EQ(saved, c.saved);
    }
}

} // namespace

TEST(OtherApplicationTokens, MachineAddresses)
{
    auto info = std::make_shared<FakeSystemInfo>();
    Platform::SystemInfo::Install(info);
    EXPECT_EQ(Expand(QStringLiteral("%MacIPAddress%")), QStringLiteral("127.0.0.1")); // only loopback up
    info->addresses = {QStringLiteral("192.0.2.7"), QStringLiteral("198.51.100.1")};
    EXPECT_EQ(Expand(QStringLiteral("%MacIPAddress%")), QStringLiteral("192.0.2.7,198.51.100.1"));
    Platform::SystemInfo::Install(nullptr);
    // The real interfaces never list loopback.
    EXPECT_FALSE(Platform::SystemInfo::Current().IPv4Addresses().contains(QStringLiteral("127.0.0.1")));
}

TEST(OtherApplicationTokens, MusicPlayer)
{
    auto player = std::make_shared<FakePlayer>();
    player->metadata = QVariantMap{{QStringLiteral("xesam:title"), QStringLiteral("Song")},
                                   {QStringLiteral("xesam:artist"), QStringList{"A", "B"}},
                                   {QStringLiteral("xesam:userRating"), 0.6},
                                   {QStringLiteral("mpris:length"), qint64(215500000)}};
    Platform::MusicPlayer::Install(player);
    const QString stars = qvr::stringWithRatingStars(60, false);
    Check({
        {"%MusicPlayerState%", "playing", 5},
        {"%CurrentTrack%name%", "Song", 10},
        {"%CurrentTrack%artist%", "A, B", 10},
        {"%CurrentTrack%rating%", "60", 10},
        {"%CurrentTrack%duration%", "215.5", 10},
        {"%CurrentTrack%album%", "Music No Result", 10},
        {"%CurrentTrack%na-me%", "%CurrentTrack%na-me%", 0}, // not a property: stays as typed
    });
    EXPECT_EQ(Expand(QStringLiteral("%CurrentTrack%ratingstars%")), stars);
    player->status.reset();
    player->metadata.reset();
    Check({{"%MusicPlayerState%", "no result", 5}, {"%CurrentTrack%name%", "Music No Result", 10}});
    player->running = false;
    Check({{"%MusicPlayerState%", "not running", 5}, {"%CurrentTrack%name%", "Music Not Running", 10}});
    Platform::MusicPlayer::Install(nullptr);
}

TEST(OtherApplicationTokens, ProvidersThisSystemLacks)
{
    ScopedLogPreferences log({});
    Check({
        {"%AddressBook%Email%", "Unknown", 10},
        {"%AddressBook%Name%", "Unknown", 10},
        {"%AddressBook%Phone%", "Bad AddressBook Token", 10},
        {"%AddressBook%Phone2%", "%AddressBook%Phone2%", 0}, // a digit: no field, stays as typed
        {"%FinderSelection%", "", 7},
        {"%FinderSelections%", "", 7},
        {"%FinderInsertionLocation%", "", 7},
        {"%FrontDocumentPath%", "", 7},
        {"%MailSender%", "", 8},
        {"%MailCCRecipients%", "", 8},
        {"%SafariURL%", "", 5},
        {"%ChromeReadyState%", "", 5},
        {"%FrontBrowserField%name%", "", 10},
        {"%SafariJavaScript%document.title%", "", 10},
        {"x%ChromeField%", "x%ChromeField%", 0}, // no argument: stays
    });
    // Each missing provider says so once, however often it is asked.
    Expand(QStringLiteral("%MailSubject%%MailSubject%"));
    const QStringList lines = ScopedLogPreferences::Lines();
    EXPECT_EQ(lines.filter(QStringLiteral("Mail is not available on this system")).size(), 1)
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Contacts is not available on this system")).size(), 1);
}

TEST(OtherApplicationTokens, BrowserFieldNamesStayStringLiterals)
{
    using OtherApplicationTokens::JavaScriptStringLiteral;
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("email"), QStringLiteral("\"email\"")},
        {QStringLiteral("a\"b"), QStringLiteral("\"a\\\"b\"")},
        {QStringLiteral("a\\\"); alert(1); (\""), QStringLiteral("\"a\\\\\\\"); alert(1); (\\\"\"")},
        {QStringLiteral("x\ny\r"), QStringLiteral("\"x\\ny\\r\"")},
        {QStringLiteral("</script>"), QStringLiteral("\"<\\/script>\"")},
        {QString(QChar(0x2028)) + QChar(0x01), QStringLiteral("\"\\u2028\\u0001\"")},
        {QString(QChar(0xD800)), QStringLiteral("\"\\ud800\"")},
    };
    for (const auto& [name, literal] : cases)
    {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(JavaScriptStringLiteral(name), literal);
        const QString script = OtherApplicationTokens::FieldValueScript(name);
        EXPECT_TRUE(script.endsWith(u'(' + literal + u')')) << script.toStdString();
    }
}

// A player speaking MPRIS on the private bus, as any desktop player does.
class FakeMprisPlayer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
public:
    QString PlaybackStatus() const { return QStringLiteral("Paused"); }
    QVariantMap Metadata() const
    {
        return {{QStringLiteral("xesam:title"), QStringLiteral("Over the Bus")},
                {QStringLiteral("xesam:artist"), QStringList{QStringLiteral("One"), QStringLiteral("Two")}},
                {QStringLiteral("xesam:userRating"), 0.2}};
    }
};

TEST(OtherApplicationTokens, MprisPlayerOnTheSessionBus)
{
    QV_REQUIRE_PRIVATE_BUS();
    Platform::MusicPlayer::Install(nullptr);
    EXPECT_EQ(Expand(QStringLiteral("%MusicPlayerState%")), QStringLiteral("not running"));
    FakeMprisPlayer fake;
    QDBusConnection bus = Platform::SessionBus();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/mpris/MediaPlayer2"), &fake,
                                   QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.mpris.MediaPlayer2.fake")));
    EXPECT_EQ(Expand(QStringLiteral("%MusicPlayerState%")), QStringLiteral("paused"));
    EXPECT_EQ(Expand(QStringLiteral("%CurrentTrack%name% by %CurrentTrack%artist%")),
              QStringLiteral("Over the Bus by One, Two"));
    EXPECT_EQ(Expand(QStringLiteral("%CurrentTrack%rating%")), QStringLiteral("20"));
    bus.unregisterService(QStringLiteral("org.mpris.MediaPlayer2.fake"));
    bus.unregisterObject(QStringLiteral("/org/mpris/MediaPlayer2"));
}

#include "OtherApplicationTokenTests.moc"

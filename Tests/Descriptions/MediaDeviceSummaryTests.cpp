#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Media/APlaySound.h"
#include "Actions/Media/AQuickTimePlayerControl.h"
#include "Actions/Media/ASendMIDIMessage.h"
#include "Actions/Media/AiTunesControl.h"
#include "Actions/StreamDeck/AStreamDeckSetImage.h"
#include "Actions/System/ASetNetworkLocation.h"
#include "Descriptions/HBaseActionDescription.h"
#include "MFramework/XIcon.h"
#include "Platform/NetworkLocation.h"
#include "SummaryCases.h"

// A namespace of its own: the unity build joins this folder's files.
namespace MediaDeviceSummaryTests
{
using SummaryCases::CheckSummaries;
using SummaryCases::Load;
using SummaryCases::With;

const std::string kUserText = "<div class=\"UserText\">";

TEST(MediaSummary, SavedSettingsGiveTheseBodies)
{
    const QVariantMap sound{{"MacroActionType", "PlaySound"}, {"Path", "/"}, {"Volume", 40}};
    const QVariantMap event{{"MacroActionType", "CreateCalendarEvent"},
                            {"Calendar", "Home"},
                            {"Title", "Dentist"},
                            {"StartDate", "today"},
                            {"EndDate", "2"},
                            {"DurationKind", "Hours"},
                            {"RecurringKind", "None"},
                            {"AlarmKind", "Minutes"}};
    CheckSummaries({
        {"the default output", With(sound, {{"DeviceID", "DEFAULT"}}), "",
         "\nOut Default Output Device at 40% volume.<br />\n"},
        {"the sound effects output", With(sound, {{"DeviceID", "SOUNDEFFECTS"}}), "",
         "\nOut Sound Effects Output Device at 40% volume.<br />\n"},
        {"a device no longer connected", With(sound, {{"DeviceID", "usb-gone-0042"}}), "",
         "\nOut Unknown Device at 40% volume.<br />\n"},
        {"an event for a duration", With(event, {{"DurationKind", "Hours"}}), "",
         "\nCreate in calendar “Home”<br/>\nStart Date: today<br/>\nDuration: 2 hours<br/>\n\n\n\n\n\n"},
        {"an event to an end date, every week, with a note",
         With(event, {{"DurationKind", "EndDate"}, {"RecurringKind", "Weekly"}, {"AllDay", true},
                      {"Location", "Town"}, {"Description", "Bring card"}}), "",
         "\nCreate in calendar “Home”<br/>\nStart Date: today<br/>\nEnd Date: 2<br/>\nAll Day<br/>\nRecurring: "
         "Weekly<br/>\nLocation: Town<br/>\n\nNote:<br/>\n " + kUserText + "Bring&#32;card</div>\n\n"},
    });
}

TEST(MediaSummary, ACalendarDurationNeverShowsAnEndDate)
{
    for (const char* kind : {"Minutes", "Hours", "Days"})
    {
        SCOPED_TRACE(kind);
        const auto action = Load({{"MacroActionType", "CreateCalendarEvent"},
                                  {"DurationKind", kind},
                                  {"RecurringKind", "None"},
                                  {"AlarmKind", "Minutes"},
                                  {"EndDate", "3"}});
        ASSERT_TRUE(action);
        const QString body = HBaseActionDescription::GetActionExtraHTML(*action);
        EXPECT_TRUE(body.contains(QStringLiteral("Duration: 3 "))) << body.toStdString();
        EXPECT_FALSE(body.contains(QStringLiteral("End Date:"))) << body.toStdString();
    }
}

TEST(MediaDefaults, ASoundThatIsNoPlainFileBecomesTheBeep)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString kept = folder.filePath(QStringLiteral("chime.wav"));
    QFile file(kept);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    file.close();
    const struct
    {
        const char* what;
        QString path;
        bool force;
        QString after;
    } cases[] = {
        {"a deleted file, not forced", folder.filePath(QStringLiteral("gone.wav")), false, APlaySound::kBeepPath},
        {"a deleted file, forced", folder.filePath(QStringLiteral("gone.wav")), true, APlaySound::kBeepPath},
        {"a folder", folder.path(), false, APlaySound::kBeepPath},
        {"a plain file stays", kept, true, kept},
        {"the beep stays", APlaySound::kBeepPath, false, APlaySound::kBeepPath},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto action = Load({{"MacroActionType", "PlaySound"}, {"Path", c.path}});
        ASSERT_TRUE(action);
        action->UpdateToDefaultValues(c.force);
        EXPECT_EQ(static_cast<const APlaySound&>(*action).GetPath(), c.after);
    }
}

TEST(MediaDefaults, CatalogueActionsStartFromTheirCommandsArgument)
{
    const struct
    {
        iTunesControlCommand command;
        const char* argument;
    } music[] = {{kiTunesSetRating, "100"},      {kiTunesSetVolume, "50"}, {kiTunesPlayNamedTrack, "Untitled"},
                 {kiTunesPlayNamedPlaylist, "Untitled"}, {kiTunesStop, ""}};
    for (const auto& c : music)
    {
        const AiTunesControl action(c.command);
        EXPECT_EQ(action.GetCommand(), c.command);
        EXPECT_EQ(action.GetArgument().toStdString(), c.argument) << kiTunesControlCommandNames[c.command];
    }
    const struct
    {
        QuickTimePlayerControlCommand command;
        const char* argument;
    } video[] = {{kQuickTimeSetVolume, "50"}, {kQuickTimeStepForward, "100"}, {kQuickTimeStepBackward, "100"},
                 {kQuickTimePlay, ""}};
    for (const auto& c : video)
    {
        const AQuickTimePlayerControl action(c.command);
        EXPECT_EQ(action.GetCommand(), c.command);
        EXPECT_EQ(action.GetArgument().toStdString(), c.argument) << kQuickTimePlayerControlCommandNames[c.command];
    }
    const ASendMIDIMessage midi(kMIDIMessageControlChange);
    EXPECT_EQ(midi.GetMessageType(), kMIDIMessageControlChange);
    EXPECT_EQ(midi.GetChannel().toStdString(), "1");
    EXPECT_EQ(midi.GetNote().toStdString(), "60");
    EXPECT_EQ(midi.GetValue().toStdString(), "63");
    EXPECT_EQ(midi.GetPacket().toStdString(), "90 3C 3F");
}

TEST(MIDIPacket, WholeHexadecimalBytesAndALoneDigitWhileTyping)
{
    const ASendMIDIMessage midi(kMIDIMessagePacket);
    const struct
    {
        QString text;
        bool final;
        bool valid;
    } cases[] = {
        {QStringLiteral("90 3C 3F"), true, true},
        {QStringLiteral("  90  3c3f "), true, true},
        {QStringLiteral("903c 3f"), true, true},
        {QStringLiteral("90 3C 3"), true, false},
        {QStringLiteral("90 3C 3"), false, true},
        {QStringLiteral("9"), false, true},
        {QStringLiteral("90 3G 3F"), true, false},
        {QStringLiteral("90 3G 3F"), false, false},
        {QStringLiteral(""), false, false},
        {QStringLiteral("   "), true, false},
        {QStringLiteral("9 0"), true, false},
        {QString(70000, u'a'), false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text.left(20).toStdString() + (c.final ? " final" : " typing"));
        EXPECT_EQ(midi.PacketIsValid(c.text, c.final), c.valid);
    }
}
// The voice names are the speech library's own (espeak-ng's English voices).
TEST(SpeechSummary, TheVoiceAndRateNameTheTitle)
{
    const QVariantMap speak{{"MacroActionType", "SpeakText"}, {"Text", "Hello"}, {"Volume", 70}};
    const struct
    {
        const char* what;
        const char* voice;
        const char* rate;
        const char* title;
    } cases[] = {
        {"an empty voice", "", "Slow", "Speak Text with the default voice (English (Great Britain)) at a slow rate"},
        {"a voice the library lacks", "xx-none", "Fast",
         "Speak Text with the default voice (English (Great Britain)) at a fast rate"},
        {"a voice by identifier", "gmw/en-US", "Default", "Speak Text with English (America) at the voice's own rate"},
        {"the identifier's last part in another case", "EN-us", "Normal",
         "Speak Text with English (America) at a normal rate"},
        {"a name with a variant", "english (scotland)+f2", "Quick",
         "Speak Text with English (Scotland) at a quick rate"},
        {"a moderate rate", "gmw/en", "Moderate", "Speak Text with English (Great Britain) at a moderate rate"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QVariantMap settings = speak;
        settings.insert("Voice", c.voice);
        settings.insert("Rate", c.rate);
        const auto action = Load(settings);
        ASSERT_TRUE(action);
        EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(*action).toStdString(), c.title);
        EXPECT_EQ(HBaseActionDescription::GetActionExtraHTML(*action).toStdString(),
                  "\nAt 70% volume.<br />\n" + kUserText + "Hello</div>\n");
    }
}

class OfficeLocation : public Platform::NetworkLocation
{
public:
    QVResult<QString> CurrentName() override { return QStringLiteral("Office"); }
};

TEST(NetworkLocationDefaults, ANewActionStartsFromTheCurrentLocation)
{
    Platform::NetworkLocation::Install(std::make_shared<OfficeLocation>());
    const struct
    {
        const char* what;
        const char* saved;
        bool force;
        const char* after;
    } cases[] = {
        {"empty, not forced", "", false, "Office"},
        {"named, not forced", "Home", false, "Home"},
        {"named, forced", "Home", true, "Office"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto action = Load({{"MacroActionType", "SetNetworkLocation"}, {"NetworkLocation", c.saved}});
        ASSERT_TRUE(action);
        action->UpdateToDefaultValues(c.force);
        EXPECT_EQ(static_cast<const ASetNetworkLocation&>(*action).GetLocation().toStdString(), c.after);
    }
    Platform::NetworkLocation::Install(nullptr);
}
TEST(StreamDeckSummary, OnlyAFixedIconShowsItsImage)
{
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const XIcon icon(*QVImage::FromQImage(red));
    const struct
    {
        StreamDeckSetImageFromType from;
        bool withIcon;
        bool shows;
    } cases[] = {
        {StreamDeckSetImageFromType::Icon, true, true},
        {StreamDeckSetImageFromType::Icon, false, false},
        {StreamDeckSetImageFromType::Clipboard, true, false},
        {StreamDeckSetImageFromType::ThisMacro, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.from));
        AStreamDeckSetImage action;
        action.SetFrom(c.from);
        if (c.withIcon)
            action.SetIcon(icon);
        const std::string body = HBaseActionDescription::GetActionExtraHTML(action).toStdString();
        if (c.shows)
        {
            EXPECT_TRUE(body.starts_with("\n<img src=")) << body;
            EXPECT_TRUE(body.ends_with("  width=\"32\" height=\"32\" /><br />\n\n")) << body;
        }
        else
            EXPECT_EQ(body, "\n\n");
    }
}
} // namespace MediaDeviceSummaryTests

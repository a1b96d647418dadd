// The Stream Deck actions: the keys they keep, and the messages they post when the executor runs
// them, received as any other program on the bus receives them.
#include <gtest/gtest.h>

#include <QFile>

#include "Actions/StreamDeck/AStreamDeckSetImage.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/XIcon.h"
#include "TestSupport.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
QVImage Picture(int width, int height)
{
    return *QVImage::FromBGRA(width, height, QByteArray(qsizetype(width) * height * 4, char(0x7F)));
}

// The picture a "data:image/tiff;base64," text holds.
std::optional<QVImage> FromImageText(const QString& text)
{
    const QString prefix = QStringLiteral("data:image/tiff;base64,");
    if (!text.startsWith(prefix))
        return std::nullopt;
    return QVImage::FromEncodedData(QByteArray::fromBase64(text.mid(prefix.size()).toLatin1()));
}
} // namespace

TEST(StreamDeckKeys, RequiredKindsAndWhatEachKindWrites)
{
    const struct
    {
        const char* name;
        QVariantMap keys;
        bool loads;
    } cases[] = {
        {"no FromType", {{"MacroActionType", "StreamDeckSetImage"}}, false},
        {"unknown FromType", {{"MacroActionType", "StreamDeckSetImage"}, {"FromType", "Camera"}}, false},
        {"Macro without MacroUID", {{"MacroActionType", "StreamDeckSetImage"}, {"FromType", "Macro"}}, false},
        {"Macro with MacroUID",
         {{"MacroActionType", "StreamDeckSetImage"}, {"FromType", "Macro"}, {"MacroUID", "ABC"}},
         true},
        {"Default", {{"MacroActionType", "StreamDeckSetImage"}, {"FromType", "Default"}}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        bool loaded = false;
        try
        {
            loaded = HBaseAction::CreateFromPropertyList(c.keys) != nullptr;
        }
        catch (const XException&)
        {
        }
        EXPECT_EQ(loaded, c.loads);
    }
    // Show writes Alert only when set; the keys of other kinds are not written.
    const auto show = HBaseAction::CreateActionOfType(HActionType::StreamDeckShow);
    EXPECT_FALSE(show->CopyToPropertyList(false).contains("Alert"));
    const auto file = HBaseAction::CreateFromPropertyList(QVariantMap{
        {"MacroActionType", "StreamDeckSetImage"}, {"FromType", "File"}, {"Path", "/p.png"}, {"MacroUID", "X"}});
    const QVariantMap saved = file->CopyToPropertyList(false);
    EXPECT_EQ(saved.value("Path"), "/p.png");
    EXPECT_FALSE(saved.contains("MacroUID"));
}

TEST(StreamDeckPicture, NeverEnlargedAtMost144PixelsASide)
{
    const struct
    {
        QSize in;
        QSize out;
    } cases[] = {
        {{288, 144}, {144, 72}}, {{100, 50}, {100, 50}}, {{144, 300}, {69, 144}}, {{1000, 1000}, {144, 144}}};
    for (const auto& c : cases)
    {
        const std::optional<QVImage> picture = AStreamDeckSetImage::ButtonPicture(Picture(c.in.width(), c.in.height()));
        ASSERT_TRUE(picture.has_value());
        EXPECT_EQ(picture->PixelSize(), c.out) << c.in.width() << "x" << c.in.height();
    }
}

class StreamDeckActions : public VariableActionFixture
{
protected:
    // Runs the action and gives what was posted under `name`, or none once the bus has
    // delivered everything posted before.
    std::optional<QVariantMap> Posted(const QString& name, const QVariantMap& action)
    {
        std::optional<QVariantMap> received;
        auto observer = BlockNotificationObserver::blockNotificationObserver(
            name, [&](const std::optional<QVariantMap>& info) { received = info.value_or(QVariantMap()); });
        mFailure = RunAction(action);
        EXPECT_TRUE(TestSupport::DrainBus());
        TestSupport::RunPendingEvents();
        return received;
    }
    std::optional<QString> mFailure;
};

TEST_F(StreamDeckActions, EachPostsItsMessageWithTheTrimmedButtonID)
{
    Put("Deck", " R1C2 ");
    const auto ok = Posted("Quavrel Stream Deck Show OK", {{"MacroActionType", "StreamDeckShow"}, {"ButtonID", "%Variable%Deck%"}});
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->value("qvID"), "R1C2");
    const auto alert = Posted("Quavrel Stream Deck Show Alert",
                              {{"MacroActionType", "StreamDeckShow"}, {"ButtonID", "R2C2"}, {"Alert", true}});
    ASSERT_TRUE(alert.has_value());
    EXPECT_EQ(alert->value("qvID"), "R2C2");
    Put("Name", "Ann");
    const auto title = Posted("Quavrel Stream Deck Set Title", {{"MacroActionType", "StreamDeckSetTitle"},
                                                                {"ButtonID", "R1C1"},
                                                                {"Title", "Hi %Variable%Name%"}});
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->value("title"), "Hi Ann");
}

TEST_F(StreamDeckActions, SetImageSendsTheSizedPictureOrNothingOrFails)
{
    const QString wide = TestSupport::TestRoot() + "/wide.png";
    {
        QFile file(wide);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*qvr::dataRepresentationOfType(Picture(288, 144), qvr::BitmapFileType::PNG));
    }
    const auto set = [](QVariantMap keys)
    {
        keys.insert("MacroActionType", "StreamDeckSetImage");
        keys.insert("ButtonID", "R3C1");
        return keys;
    };
    const auto fromFile = Posted("Quavrel Stream Deck Set Image", set({{"FromType", "File"}, {"Path", wide}}));
    ASSERT_TRUE(fromFile.has_value());
    EXPECT_EQ(fromFile->value("qvID"), "R3C1");
    const std::optional<QVImage> sent = FromImageText(fromFile->value("image").toString());
    ASSERT_TRUE(sent.has_value());
    EXPECT_EQ(sent->PixelSize(), QSize(144, 72));

    const auto reset = Posted("Quavrel Stream Deck Set Image", set({{"FromType", "Default"}}));
    ASSERT_TRUE(reset.has_value());
    EXPECT_TRUE(PlistEqual(reset->value("image"), QString("")));

    // No icon stored: the built-in one.
    const auto icon = Posted("Quavrel Stream Deck Set Image", set({{"FromType", "Icon"}}));
    ASSERT_TRUE(icon.has_value());
    const std::optional<QVImage> builtIn = XIcon(QVIconRegistry::kQuavrel).GetImageForDisplay();
    ASSERT_TRUE(builtIn.has_value());
    EXPECT_EQ(icon->value("image"), AStreamDeckSetImage::ImageText(*AStreamDeckSetImage::ButtonPicture(*builtIn)));

    const struct
    {
        const char* name;
        QVariantMap keys;
        QString failure;
    } failures[] = {
        {"no such file", {{"FromType", "File"}, {"Path", "/nonexistent/%Variable%Name%.png"}},
         "Set Image could not get image from file /nonexistent/%Variable%Name%.png"},
        {"no such macro", {{"FromType", "Macro"}, {"MacroUID", "NO-SUCH-MACRO"}},
         "Set Image could not find macro for UID “NO-SUCH-MACRO”"},
    };
    for (const auto& c : failures)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Posted("Quavrel Stream Deck Set Image", set(c.keys)).has_value());
        EXPECT_EQ(mFailure, c.failure);
    }
}

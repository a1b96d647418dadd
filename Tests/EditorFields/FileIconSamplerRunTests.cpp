// The file button and the icon well in a real program: the sampler on the private X server with
// openbox and the private buses. A path typed into the field with xdotool, a screen reader reads
// it back, and an Alt press of the button asks a file manager of the test's own to show the
// resolved file; a copied icon is read back from the clipboard with xclip.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "MFramework/XIcon.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "PrivateXServer.h"
#include "SamplerProcess.h"

namespace FileIconRunTest
{
using FieldsTest::FindTitled;
using FieldsTest::RunXdotool;
using FieldsTest::Sampler;
using TestSupport::RunMainLoopUntil;

// A file manager of the test's own: records the items it is asked to show.
class ShownItems : public QDBusVirtualObject
{
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("ShowItems"))
            return false;
        shown << message.arguments().value(0).toStringList();
        connection.send(message.createReply());
        return true;
    }
    QStringList shown;
};

QByteArray ClipboardAs(const QString& display, const QString& target)
{
    return TestSupport::RunOnDisplay(display, TestSupport::OutsideProgram("xclip"),
                                     {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                      QStringLiteral("-o"), QStringLiteral("-t"), target})
        .output.toUtf8();
}

TEST(FileIconSampler, AnAltPressRevealsAndACopiedIconKeepsItsSavedForm)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    QDBusConnection bus = QDBusConnection::sessionBus();
    ShownItems manager;
    ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    const QString file = QDir::homePath() + QStringLiteral("/My Files/report.txt");
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + QStringLiteral("/My Files")));
    ASSERT_TRUE(TestSupport::WriteFile(file, "text"));

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();
    const auto button = FindTitled(pid, QStringLiteral("fileButton"));
    ASSERT_TRUE(button) << "the file button is not among the sampler's elements";
    const auto field = FindTitled(pid, QStringLiteral("fileField"));
    ASSERT_TRUE(field);

    // With tokens in the field, Alt held while the button is pressed shows the resolved file.
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *field));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+a")}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
                                   QStringLiteral("~/My%Space%Files/report.txt")}),
              0);
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return field->GetAttributeValueAsString(QStringLiteral("AXValue")) ==
                   QStringLiteral("~/My%Space%Files/report.txt");
        }));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("keydown"), QStringLiteral("alt")}), 0);
    EXPECT_EQ(button->PerformAction(QStringLiteral("AXPress")), 0);
    EXPECT_TRUE(RunMainLoopUntil([&] { return !manager.shown.isEmpty(); }));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("keyup"), QStringLiteral("alt")}), 0);
    EXPECT_EQ(manager.shown, QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    EXPECT_EQ(field->GetAttributeValueAsString(QStringLiteral("AXValue")),
              QStringLiteral("~/My%Space%Files/report.txt"));

    // The well copies its icon in its saved form beside the image.
    const auto well = FindTitled(pid, QStringLiteral("iconWell"));
    ASSERT_TRUE(well) << "the icon well is not among the sampler's elements";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *well));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("ctrl+c")}), 0);
    const QByteArray saved = XIcon::PlainTextIcon().GetSavedData().toString().toUtf8();
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return ClipboardAs(display, QStringLiteral("com.tollmere.quavrel.xicon")) == saved; }))
        << ClipboardAs(display, QStringLiteral("TARGETS")).toStdString();
    EXPECT_TRUE(ClipboardAs(display, QStringLiteral("TARGETS")).contains("image/tiff"));
    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}
} // namespace FileIconRunTest

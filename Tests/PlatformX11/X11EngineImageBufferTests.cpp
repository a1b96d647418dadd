// The engine on the private X server builds a picture step by step with every image-buffer
// action, on the system clipboard and on a named one; another client then pastes the picture and
// reads the sizes the macro stored over the bus.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QProcess>
#include <QStandardPaths>

#include "Engine/QVEngineBusService.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineOnX11;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UID(int n)
{
    return QStringLiteral("1A6E0B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

const QVariantMap kStamp = {{"TargetUseNamedClipboard", true},
                            {"TargetNamedClipboardUID", UID(50)},
                            {"TargetNamedClipboardRedundantDisplayName", "Stamp"}};

QVariantMap With(QVariantMap action, const QVariantMap& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        action.insert(it.key(), it.value());
    return action;
}

QVariant MacroFile(const QVariantList& actions)
{
    const QVariantMap macro = {{"Name", "Picture"}, {"UID", UID(20)}, {"Triggers", QVariantList{}}, {"Actions", actions}};
    return QVariantMap{
        {"MacroDefaultsVersion", qint64(1)},
        {"MacroPreferencesVersion", qint64(1)},
        {"PreferenceSaveUUID", UID(100)},
        {"PreferenceSavedDate", "2026_12_18"},
        {"MacroGroups", QVariantList{QVariantMap{{"Name", "Images"}, {"UID", UID(1)}, {"Macros", QVariantList{macro}}}}},
    };
}

std::optional<QVariant> GetVariable(const QString& name)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface, QStringLiteral("GetVariable"));
    call << QVariantMap{{kBusDirectKey, name}};
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 20))
        return std::nullopt;
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

} // namespace

TEST(X11EngineImageBuffer, AMacroBuildsAPictureOnTheClipboards)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    const QVariantList actions = {
        // Reading the named clipboard makes it, empty: no image, an empty size.
        With({{"MacroActionType", "GetImageSize"}, {"Variable", "StampSize"}}, kStamp),
        With({{"MacroActionType", "NewImage"}, {"Width", "5"}, {"Height", "5"}, {"Red", 255}, {"Green", 0},
              {"Blue", 0}, {"Alpha", 100}},
             kStamp),
        QVariantMap{{"MacroActionType", "NewImage"}, {"Width", "40"}, {"Height", "20"}, {"Red", 0}, {"Green", 0},
                    {"Blue", 255}, {"Alpha", 100}},
        // A clear strip on the left, which the turn puts on top and the trim takes away.
        QVariantMap{{"MacroActionType", "ResizeImage"}, {"ResizeAction", "AddMargin"}, {"Left", "10"},
                    {"Top", "0"}, {"Width", "0"}, {"Height", "0"}},
        QVariantMap{{"MacroActionType", "TransformImage"}, {"TransformAction", "RotateCW"}},
        QVariantMap{{"MacroActionType", "DrawImage"}, {"DrawAction", "Rectangle"}, {"Left", "0"}, {"Top", "40"},
                    {"Width", "IMAGE(Width)"}, {"Height", "10"}, {"FillRed", 0}, {"FillGreen", 255},
                    {"FillBlue", 0}, {"FillAlpha", 100}, {"Thickness", "0"}},
        QVariantMap{{"MacroActionType", "TrimImage"}},
        With({{"MacroActionType", "CompositeImage"}, {"Left", "2"}, {"Top", "3"}, {"Width", "0"}, {"Height", "0"}},
             {{"SourceUseNamedClipboard", true},
              {"SourceNamedClipboardUID", UID(50)},
              {"SourceNamedClipboardRedundantDisplayName", "Stamp"}}),
        QVariantMap{{"MacroActionType", "ResizeImage"}, {"ResizeAction", "SetDPI"}, {"Width", "144"},
                    {"Height", "144"}},
        QVariantMap{{"MacroActionType", "GetImageSize"}, {"Attribute", "PixelSize"}, {"Variable", "PictureSize"}},
        QVariantMap{{"MacroActionType", "GetImageSize"}, {"Attribute", "DPI"}, {"Variable", "PictureDPI"}},
    };
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFile(actions)}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{"UID", UID(20)}});
    // The last action's variable marks the end of the macro.
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            const auto dpi = GetVariable(QStringLiteral("PictureDPI"));
            return dpi && !dpi->toString().isEmpty();
        },
        30));
    EXPECT_EQ(GetVariable(QStringLiteral("PictureDPI")), QVariant(QStringLiteral("144")));
    EXPECT_EQ(GetVariable(QStringLiteral("PictureSize")), QVariant(QStringLiteral("20,40")));
    EXPECT_EQ(GetVariable(QStringLiteral("StampSize")), QVariant(QStringLiteral("")));

    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          QStringLiteral("image/tiff"), QStringLiteral("-o")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10));
    QByteArray tiff = xclip.readAllStandardOutput();
    QBuffer buffer(&tiff);
    QImageReader reader(&buffer, "tiff");
    const QImage picture = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(picture.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(picture.size(), QSize(20, 40));
    // 144 dots per inch: 5669 dots per metre.
    EXPECT_NEAR(picture.dotsPerMeterX(), 5669, 2);
    const struct
    {
        int x, y;
        QRgb colour;
    } probes[] = {{0, 0, 0xFF0000FF}, {19, 29, 0xFF0000FF}, {0, 30, 0xFF00FF00}, {19, 39, 0xFF00FF00},
                  {2, 3, 0xFFFF0000}, {6, 7, 0xFFFF0000}, {7, 8, 0xFF0000FF}};
    for (const auto& p : probes)
        EXPECT_EQ(picture.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // Programs that paste only PNG get the same picture.
    QProcess pngReader;
    pngReader.start(QStringLiteral("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QStringLiteral("image/png"), QStringLiteral("-o")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return pngReader.state() == QProcess::NotRunning; }, 10));
    const QImage pasted = QImage::fromData(pngReader.readAllStandardOutput(), "png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.size(), QSize(20, 40));
    for (const auto& p : probes)
        EXPECT_EQ(pasted.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_TRUE(engine.Quit());
}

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
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QStandardPaths>

#include "AccessibleTestApplication.h"
#include "Engine/QVEngineBusService.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{

QString UIDInX11EngineImageBuffer(int n)
{
    return QStringLiteral("1A6E0B00-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

const QVariantMap kStamp = {{"TargetUseNamedClipboard", true},
                            {"TargetNamedClipboardUID", UIDInX11EngineImageBuffer(50)},
                            {"TargetNamedClipboardRedundantDisplayName", "Stamp"}};

QVariantMap With(QVariantMap action, const QVariantMap& more)
{
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        action.insert(it.key(), it.value());
    return action;
}

QVariantMap MacroInX11EngineImageBuffer(int number, const QVariantList& actions)
{
    return {{"Name", QStringLiteral("Picture %1").arg(number)},
            {"UID", UIDInX11EngineImageBuffer(20 + number)},
            {"Triggers", QVariantList{}},
            {"Actions", actions}};
}

QVariant MacroFileInX11EngineImageBuffer(const QVariantList& macros)
{
    return QVariantMap{
        {"MacroDefaultsVersion", qint64(1)},
        {"MacroPreferencesVersion", qint64(1)},
        {"PreferenceSaveUUID", UIDInX11EngineImageBuffer(100)},
        {"PreferenceSavedDate", "2026_12_18"},
        {"MacroGroups", QVariantList{QVariantMap{{"Name", "Images"}, {"UID", UIDInX11EngineImageBuffer(1)}, {"Macros", macros}}}},
    };
}

void RunMacroInX11EngineImageBuffer(int number)
{
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{"UID", UIDInX11EngineImageBuffer(20 + number)}});
}

// Runs a program to its end; its standard output, or nullopt when it did not end in time.
std::optional<QByteArray> Output(QProcess& process, const QString& program, const QStringList& arguments)
{
    process.start(program, arguments);
    if (!RunMainLoopUntil([&] { return process.state() == QProcess::NotRunning; }, 20))
        return std::nullopt;
    return process.readAllStandardOutput();
}

bool HasPrograms(const QStringList& programs)
{
    for (const QString& program : programs)
        if (QStandardPaths::findExecutable(program).isEmpty())
            return false;
    return true;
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
    if (!HasPrograms({OutsideProgram("xclip")}))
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
              {"SourceNamedClipboardUID", UIDInX11EngineImageBuffer(50)},
              {"SourceNamedClipboardRedundantDisplayName", "Stamp"}}),
        QVariantMap{{"MacroActionType", "ResizeImage"}, {"ResizeAction", "SetDPI"}, {"Width", "144"},
                    {"Height", "144"}},
        QVariantMap{{"MacroActionType", "GetImageSize"}, {"Attribute", "PixelSize"}, {"Variable", "PictureSize"}},
        QVariantMap{{"MacroActionType", "GetImageSize"}, {"Attribute", "DPI"}, {"Variable", "PictureDPI"}},
    };
    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineImageBuffer({MacroInX11EngineImageBuffer(0, actions)})}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    RunMacroInX11EngineImageBuffer(0);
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
    xclip.start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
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
    pngReader.start(OutsideProgram("xclip"), {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                              QStringLiteral("clipboard"), QStringLiteral("-t"),
                                              QStringLiteral("image/png"), QStringLiteral("-o")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return pngReader.state() == QProcess::NotRunning; }, 10));
    const QImage pasted = QImage::fromData(pngReader.readAllStandardOutput(), "png").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(pasted.isNull());
    EXPECT_EQ(pasted.size(), QSize(20, 40));
    for (const auto& p : probes)
        EXPECT_EQ(pasted.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;

    // A Qt program pastes it as its toolkit does.
    QTemporaryDir folder;
    TestSupport::AccessibleTestApplication qtProgram(display, {QStringLiteral("--paste-image"),
                                                               folder.filePath(QStringLiteral("pasted.png"))});
    ASSERT_TRUE(qtProgram.WaitForLine(QStringLiteral("pasted 20x40"), 20)) << qtProgram.Lines().join(' ').toStdString();
    const QImage qtPasted = QImage(folder.filePath(QStringLiteral("pasted.png"))).convertToFormat(QImage::Format_ARGB32);
    for (const auto& p : probes)
        EXPECT_EQ(qtPasted.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_TRUE(engine.Quit());
}

// Each exact operation, run by the engine on the picture the step before left on the clipboard,
// gives what ImageMagick gives for the same operation on that picture, pixel for pixel.
TEST(X11EngineImageBuffer, ExactOperationsMatchImageMagick)
{
    QV_REQUIRE_PRIVATE_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const QStringList programs = {OutsideProgram("xclip"), OutsideProgram("convert"), OutsideProgram("compare"),
                                  OutsideProgram("identify")};
    if (!HasPrograms(programs))
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip or ImageMagick is not installed";
        GTEST_SKIP() << "xclip or ImageMagick is not installed";
    }
    const auto step = [](int number, const QVariantMap& action)
    {
        return MacroInX11EngineImageBuffer(number, {action, QVariantMap{{"MacroActionType", "SetVariableToText"},
                                                  {"Variable", "Step"},
                                                  {"Text", QString::number(number)}}});
    };
    const auto transform = [](const char* kind) {
        return QVariantMap{{"MacroActionType", "TransformImage"}, {"TransformAction", kind}};
    };
    const auto resize = [](const char* kind, int left, int top, int width, int height)
    {
        return QVariantMap{{"MacroActionType", "ResizeImage"}, {"ResizeAction", kind},
                           {"Left", QString::number(left)},   {"Top", QString::number(top)},
                           {"Width", QString::number(width)}, {"Height", QString::number(height)}};
    };
    // An opaque picture with no symmetry, so that every flip and turn shows.
    const QVariantList picture = {
        QVariantMap{{"MacroActionType", "NewImage"}, {"Width", "30"}, {"Height", "20"}, {"Red", 0}, {"Green", 0},
                    {"Blue", 255}, {"Alpha", 100}},
        QVariantMap{{"MacroActionType", "DrawImage"}, {"DrawAction", "Rectangle"}, {"Left", "2"}, {"Top", "3"},
                    {"Width", "5"}, {"Height", "4"}, {"FillRed", 255}, {"FillAlpha", 100}, {"Thickness", "0"}},
        QVariantMap{{"MacroActionType", "DrawImage"}, {"DrawAction", "Oval"}, {"Left", "15"}, {"Top", "8"},
                    {"Width", "11"}, {"Height", "7"}, {"FillGreen", 255}, {"FillAlpha", 100}, {"Thickness", "0"}},
        QVariantMap{{"MacroActionType", "SetVariableToText"}, {"Variable", "Step"}, {"Text", "0"}},
    };
    const struct
    {
        QVariantMap action;
        QStringList magick; // what ImageMagick does to the step before
        QSize size;
    } steps[] = {
        {transform("FlipHorizontal"), {QStringLiteral("-flop")}, {30, 20}},
        {transform("FlipVertical"), {QStringLiteral("-flip")}, {30, 20}},
        {transform("RotateCW"), {QStringLiteral("-rotate"), QStringLiteral("90")}, {20, 30}},
        {transform("Rotate180"), {QStringLiteral("-rotate"), QStringLiteral("180")}, {20, 30}},
        {transform("RotateCCW"), {QStringLiteral("-rotate"), QStringLiteral("-90")}, {30, 20}},
        {resize("Crop", 3, 2, 20, 15), {QStringLiteral("-crop"), QStringLiteral("20x15+3+2"), QStringLiteral("+repage")},
         {20, 15}},
        // Left and top margins, then right and bottom ones, all transparent.
        {resize("AddMargin", 4, 3, 2, 5),
         {QStringLiteral("-background"), QStringLiteral("none"), QStringLiteral("-gravity"),
          QStringLiteral("northwest"), QStringLiteral("-splice"), QStringLiteral("4x3"), QStringLiteral("-gravity"),
          QStringLiteral("southeast"), QStringLiteral("-splice"), QStringLiteral("2x5")},
         {26, 23}},
        {QVariantMap{{"MacroActionType", "TrimImage"}}, {QStringLiteral("-trim"), QStringLiteral("+repage")}, {20, 15}},
    };
    QVariantList macros = {MacroInX11EngineImageBuffer(0, picture)};
    for (int i = 0; i < int(std::size(steps)); ++i)
        macros.append(step(i + 1, steps[i].action));

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.root = MacroFileInX11EngineImageBuffer(macros)}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto pasted = [&](int number) { return folder.filePath(QStringLiteral("step-%1.png").arg(number)); };
    const auto runStep = [&](int number) -> ::testing::AssertionResult
    {
        RunMacroInX11EngineImageBuffer(number);
        if (!RunMainLoopUntil([&] { return GetVariable(QStringLiteral("Step")) == QVariant(QString::number(number)); },
                              30))
            return ::testing::AssertionFailure() << "step " << number << " did not finish";
        QProcess xclip;
        const auto png = Output(xclip, OutsideProgram("xclip"),
                                {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                 QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
                                 QStringLiteral("-o")});
        QFile file(pasted(number));
        if (!png || png->isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(*png) != png->size())
            return ::testing::AssertionFailure() << "step " << number << ": no picture pasted";
        return ::testing::AssertionSuccess();
    };
    ASSERT_TRUE(runStep(0));
    for (int i = 0; i < int(std::size(steps)); ++i)
    {
        const int number = i + 1;
        SCOPED_TRACE(steps[i].action.value("TransformAction", steps[i].action.value("ResizeAction",
                                                                                    steps[i].action.value("MacroActionType")))
                         .toString()
                         .toStdString());
        ASSERT_TRUE(runStep(number));
        QProcess identify;
        const auto size = Output(identify, OutsideProgram("identify"),
                                 {QStringLiteral("-format"), QStringLiteral("%w %h"), pasted(number)});
        ASSERT_TRUE(size);
        EXPECT_EQ(size->trimmed().toStdString(),
                  QStringLiteral("%1 %2").arg(steps[i].size.width()).arg(steps[i].size.height()).toStdString());

        const QString expected = folder.filePath(QStringLiteral("expected-%1.png").arg(number));
        QProcess convert;
        ASSERT_TRUE(Output(convert, OutsideProgram("convert"),
                           QStringList{pasted(number - 1)} + steps[i].magick + QStringList{expected}));
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        QProcess compare;
        ASSERT_TRUE(Output(compare, OutsideProgram("compare"),
                           {QStringLiteral("-metric"), QStringLiteral("AE"), pasted(number), expected,
                            QStringLiteral("null:")}));
        // AE is the count of differing pixels, written to standard error.
        EXPECT_EQ(compare.readAllStandardError().trimmed().toStdString(), "0");
    }
    EXPECT_TRUE(engine.Quit());
}

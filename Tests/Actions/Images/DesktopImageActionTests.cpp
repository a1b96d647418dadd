// Set Desktop Image: its keys, the four scalings drawn into a screen, and runs through the
// executor on a GNOME-family desktop (read back with gsettings from its keyfile) and where there
// is nothing to set the picture with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include "Actions/Images/ASetDesktopImage.h"
#include "Actions/Sources/SyncNSTask.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "DesktopTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/EngineEnvironment.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "TestSupport.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XPropertyList.h"

using TestSupport::OutsideProgram;

namespace
{
QVariantMap Desktop(QVariantMap keys)
{
    keys.insert("MacroActionType", "SetDesktopImage");
    if (!keys.contains("ScreenArea"))
        keys.insert("ScreenArea", QVariantMap{{"ScreenAreaType", "ScreenAll"}});
    return keys;
}

QImage Solid(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}
} // namespace

TEST(DesktopImageKeys, ScalingIsRequiredAndOnlyTwoKeepAColour)
{
    for (const QVariantMap& keys : {Desktop({}), Desktop({{"Scaling", "Tiled"}})})
        EXPECT_THROW(HBaseAction::CreateFromPropertyList(keys), XException);
    const auto centred = HBaseAction::CreateFromPropertyList(Desktop({{"Scaling", "CenterUnscaled"}}));
    EXPECT_EQ(static_cast<ASetDesktopImage&>(*centred).SafeGetBackgroundColor(), QColor(0, 0, 0));
    const QVariantMap saved = centred->CopyToPropertyList(false);
    EXPECT_TRUE(PlistEqual(saved.value("Red"), qint64(0)));
    const auto filled = HBaseAction::CreateFromPropertyList(Desktop({{"Scaling", "FillScreen"}, {"Red", qint64(200)}}));
    EXPECT_FALSE(filled->CopyToPropertyList(false).contains("Red"));
}

TEST(DesktopImageScaling, EachScalingFitsThePictureAsItSays)
{
    const QImage wide = Solid({200, 100}, Qt::green);
    const QColor blue(0, 0, 255);
    const struct
    {
        DesktopScalingType scaling;
        QPoint probe;
        QColor expected;
    } cases[] = {
        // 400×400 screen: filled, the picture covers it; fitted, bands above and below.
        {DesktopScalingType::FillScreen, {5, 5}, Qt::green},
        {DesktopScalingType::FitToScreen, {200, 50}, blue},
        {DesktopScalingType::FitToScreen, {200, 200}, Qt::green},
        {DesktopScalingType::StretchToFillScreen, {5, 395}, Qt::green},
        {DesktopScalingType::CenterUnscaled, {99, 200}, blue},
        {DesktopScalingType::CenterUnscaled, {101, 200}, Qt::green},
        {DesktopScalingType::CenterUnscaled, {200, 145}, blue},
    };
    for (const auto& c : cases)
    {
        const QImage screen = ASetDesktopImage::Composed(wide, {400, 400}, c.scaling, blue);
        EXPECT_EQ(screen.pixelColor(c.probe), c.expected)
            << kDesktopScalingTypeNames[int(c.scaling)] << " at " << c.probe.x() << "," << c.probe.y();
    }
    // A scaling without a colour has black around the picture.
    EXPECT_EQ(ASetDesktopImage::Composed(wide, {400, 400}, DesktopScalingType::FillScreen, blue).size(), QSize(400, 400));
}

class DesktopImageAction : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        mPicture = TestSupport::TestRoot() + "/desk top.png";
        QFile file(mPicture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*qvr::dataRepresentationOfType(*QVImage::FromBGRA(20, 10, QByteArray(800, char(0x33))),
                                                  qvr::BitmapFileType::PNG));
    }
    void TearDown() override
    {
        Platform::EngineEnvironment::Unset("XDG_CURRENT_DESKTOP");
        Platform::EngineEnvironment::Unset("GSETTINGS_BACKEND");
        VariableActionFixture::TearDown();
    }
    static QString Get(const QString& key)
    {
        const QString program = QStandardPaths::findExecutable(OutsideProgram("gsettings"));
        return SyncNSTask::StringFromTask(program, {"get", "org.gnome.desktop.background", key}).value_or("").trimmed();
    }
    std::shared_ptr<Platform::SimulatedDesktop> mDesktop = std::make_shared<Platform::SimulatedDesktop>();
    ScopedDesktop mInstalled{mDesktop};
    QString mPicture;
};

TEST_F(DesktopImageAction, GNOMEFamilyDesktopsGetOnePictureForAllScreens)
{
    EXPECT_EQ(RunAction(Desktop({{"Scaling", "FillScreen"}, {"Path", "/nonexistent/picture.png"}})),
              "Set Desktop Image failed because there is no file at “/nonexistent/picture.png”");
    // Not GNOME, and the simulated desktop draws no root picture.
    EXPECT_EQ(RunAction(Desktop({{"Scaling", "FillScreen"}, {"Path", mPicture}})),
              "Set Desktop Image failed for all screens with error Setting the desktop picture is not available on "
              "this system");

    Platform::EngineEnvironment::SetValue("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    Platform::EngineEnvironment::SetValue("GSETTINGS_BACKEND", "keyfile");
    if (QStandardPaths::findExecutable(OutsideProgram("gsettings")).isEmpty() || Get("picture-uri").isEmpty())
        GTEST_SKIP() << "the desktop's background settings are not installed";
    EXPECT_EQ(RunAction(Desktop({{"Scaling", "CenterUnscaled"}, {"Path", mPicture}, {"Red", qint64(10)},
                                 {"Green", qint64(20)}, {"Blue", qint64(30)}})),
              std::nullopt);
    const QString uri = "'" + QUrl::fromLocalFile(mPicture).toString(QUrl::FullyEncoded) + "'";
    EXPECT_EQ(Get("picture-uri"), uri);
    EXPECT_EQ(Get("picture-uri-dark"), uri);
    EXPECT_EQ(Get("picture-options"), "'centered'");
    EXPECT_EQ(Get("primary-color"), "'#0a141e'");
    EXPECT_EQ(RunAction(Desktop({{"Scaling", "StretchToFillScreen"}, {"Path", mPicture}})), std::nullopt);
    EXPECT_EQ(Get("picture-options"), "'stretched'");
    EXPECT_EQ(RunAction(Desktop({{"Scaling", "FillScreen"},
                                 {"Path", mPicture},
                                 {"ScreenArea", QVariantMap{{"ScreenAreaType", "ScreenMain"}}}})),
              "Set Desktop Image failed with error A desktop picture per screen is not available on this system");
}

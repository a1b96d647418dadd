// The image-buffer actions run through the executor on the system clipboard (an in-memory one):
// the sizes, pixels and resolutions they leave there, and how they fail.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "Actions/Images/AGetImageSize.h"
#include "Actions/Images/AResizeImage.h"
#include "Actions/Images/ImageBuffer.h"
#include "Actions/Variables/VariableActionFixture.h"
#include "Engine/QVInstallHooks.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XErrorHandler.h"

namespace ImageBufferActionTests
{
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kClear = 0;

// Quarters of distinct colours, so that every move of the pixels shows: red top-left, green
// top-right, blue bottom-left, white bottom-right.
QVImage Quarters(int width, int height)
{
    QByteArray bgra;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            const uint32_t colour = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
            const char pixel[4] = {char(colour & 0xFF), char((colour >> 8) & 0xFF), char((colour >> 16) & 0xFF),
                                   char(colour >> 24)};
            bgra.append(pixel, 4);
        }
    return *QVImage::FromBGRA(width, height, bgra);
}

QVariantMap Resize(const char* kind, const char* left, const char* top, const char* width, const char* height)
{
    return {{"MacroActionType", "ResizeImage"}, {"ResizeAction", kind}, {"Left", left},
            {"Top", top},                       {"Width", width},       {"Height", height}};
}

QVariantMap Transform(const char* kind, const char* rotation = "45")
{
    return {{"MacroActionType", "TransformImage"}, {"TransformAction", kind}, {"Rotation", rotation}};
}

class ImageBufferActionTest : public VariableActionFixture
{
protected:
    void SetUp() override
    {
        VariableActionFixture::SetUp();
        Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
        CSClipboardDomain::Start();
    }
    void TearDown() override
    {
        CSClipboardDomain::Stop();
        Platform::XPasteboard::Install(nullptr);
        InstallInputHooks();
        VariableActionFixture::TearDown();
    }

    static void PutImage(const QVImage& image)
    {
        ASSERT_TRUE(ClipboardTarget().WriteClipboardDataSet(XClipboardDataSet::MakeShared(image)));
    }
    static std::optional<QVImage> Buffer()
    {
        const auto dataSet = ClipboardTarget().GetClipboardDataSet();
        return dataSet ? dataSet->Image() : std::nullopt;
    }
};

TEST(ImageBufferRounding, HalvesGoAwayFromZeroInSinglePrecision)
{
    const struct
    {
        double value;
        float rounded;
    } cases[] = {{0.5, 1}, {0.6, 1}, {0.49, 0}, {-0.5, -1}, {-0.49, 0}, {2.5, 3}, {9999.5, 10000}, {1e9 + 0.5, 1e9}};
    for (const auto& c : cases)
        EXPECT_EQ(ImageBuffer::Rounded(c.value), c.rounded) << c.value;
}

TEST_F(ImageBufferActionTest, NewImageAcceptsSizesFromPointSixToTenThousand)
{
    ASSERT_EQ(RunAction({{"MacroActionType", "NewImage"}, {"Width", "0.6"}, {"Height", "10000"}, {"Red", 255},
                         {"Green", 0}, {"Blue", 0}, {"Alpha", 50}}),
              std::nullopt);
    std::optional<QVImage> image = Buffer();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelSize(), QSize(1, 10000));
    EXPECT_EQ(image->PixelAt(0, 9999) >> 24, 0x80u);
    EXPECT_EQ(image->PixelAt(0, 9999) & 0xFFFFFF, 0xFF0000u);

    EXPECT_EQ(RunAction({{"MacroActionType", "NewImage"}, {"Width", "0.5"}, {"Height", "10"}}),
              QStringLiteral("New Image invalid image size 0.500000,10.000000"));
    EXPECT_EQ(RunAction({{"MacroActionType", "NewImage"}, {"Width", "10"}, {"Height", "10001"}}),
              QStringLiteral("New Image invalid image size 10.000000,10001.000000"));
    EXPECT_EQ(RunAction({{"MacroActionType", "NewImage"}, {"Width", "1+"}, {"Height", "10"}}),
              QStringLiteral("New Image failed to evaluate 1+"));
    // Failures leave the buffer as it was.
    EXPECT_EQ(Buffer()->PixelSize(), QSize(1, 10000));
}

TEST_F(ImageBufferActionTest, ScaleToFitShrinksOnlyAndKeepsTheShape)
{
    PutImage(Quarters(200, 100));
    ASSERT_EQ(RunAction(Resize("ScaleToFit", "0", "0", "300", "300")), std::nullopt);
    EXPECT_EQ(Buffer()->PixelSize(), QSize(200, 100));
    ASSERT_EQ(RunAction(Resize("ScaleToFit", "0", "0", "100", "0")), std::nullopt);
    EXPECT_EQ(Buffer()->PixelSize(), QSize(100, 50));
    // The size on screen stays: the resolution rises.
    EXPECT_EQ(Buffer()->PointSize(), QSizeF(200, 100));
    ASSERT_EQ(RunAction(Resize("ScaleTo", "0", "0", "IMAGE(Width)*2", "10")), std::nullopt);
    EXPECT_EQ(Buffer()->PixelSize(), QSize(200, 10));
    EXPECT_EQ(RunAction(Resize("ScaleTo", "0", "0", "20000", "10")),
              QStringLiteral("Resize Image failed to scale to 20000.000000,10.000000"));
    // Results wider or taller than 16384 pixels are refused before anything is allocated.
    EXPECT_EQ(RunAction(Resize("AddMargin", "0", "0", "20000", "0")),
              QStringLiteral("Resize Image failed to add margin to 20200.000000,10.000000"));
    EXPECT_EQ(RunAction(Resize("ResizeTo", "0", "0", "5", "16385")),
              QStringLiteral("Resize Image failed to resize to 5.000000,16385.000000"));
    ASSERT_EQ(RunAction(Resize("ResizeTo", "0", "0", "5", "16384")), std::nullopt);
    EXPECT_EQ(Buffer()->PixelSize(), QSize(5, 16384));
    PutImage(Quarters(200, 10));
    EXPECT_EQ(Buffer()->PixelSize(), QSize(200, 10));
}

TEST_F(ImageBufferActionTest, CanvasChangesMovePixelsExactly)
{
    const struct
    {
        QVariantMap action;
        QSize size;
        std::vector<std::tuple<int, int, uint32_t>> probes;
    } cases[] = {
        // The middle 50 × 50 stays: each quarter keeps a 25 × 25 corner.
        {Resize("ResizeTo", "0", "0", "50", "50"), {50, 50}, {{0, 0, kRed}, {49, 0, kGreen}, {0, 49, kBlue}, {49, 49, kWhite}}},
        {Resize("ResizeTo", "0", "0", "200", "200"),
         {200, 200},
         {{49, 49, kClear}, {50, 50, kRed}, {149, 50, kGreen}, {50, 149, kBlue}, {149, 149, kWhite}, {150, 150, kClear}}},
        {Resize("AddMargin", "10", "0", "0", "20"),
         {110, 120},
         {{9, 0, kClear}, {10, 0, kRed}, {109, 99, kWhite}, {109, 100, kClear}}},
        {Resize("AddMargin", "-50", "-50", "0", "0"), {50, 50}, {{0, 0, kWhite}, {49, 49, kWhite}}},
        {Resize("Crop", "0", "0", "10", "10"), {10, 10}, {{0, 0, kRed}, {9, 9, kRed}}},
        {Resize("Crop", "90", "95", "20", "10"), {20, 10}, {{0, 0, kWhite}, {9, 4, kWhite}, {10, 0, kClear}, {0, 5, kClear}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.action).toStdString());
        PutImage(Quarters(100, 100));
        ASSERT_EQ(RunAction(c.action), std::nullopt);
        const std::optional<QVImage> image = Buffer();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->PixelSize(), c.size);
        for (const auto& [x, y, colour] : c.probes)
            EXPECT_EQ(image->PixelAt(x, y), colour) << x << "," << y;
        // The resolution is kept.
        EXPECT_EQ(qvr::qvr_DPI(*image), QSizeF(72, 72));
    }
}

TEST_F(ImageBufferActionTest, SetDPIKeepsPixelsAndChangesPoints)
{
    PutImage(Quarters(100, 100));
    ASSERT_EQ(RunAction(Resize("SetDPI", "0", "0", "144", "72")), std::nullopt);
    std::optional<QVImage> image = Buffer();
    EXPECT_EQ(image->PixelSize(), QSize(100, 100));
    EXPECT_EQ(image->PointSize(), QSizeF(50, 100));
    EXPECT_EQ(image->PixelAt(0, 0), kRed);

    ASSERT_EQ(RunAction({{"MacroActionType", "GetImageSize"}, {"Attribute", "DPI"}, {"Variable", "Resolution"}}),
              std::nullopt);
    EXPECT_EQ(Get("Resolution"), QStringLiteral("144,72"));
    ASSERT_EQ(RunAction({{"MacroActionType", "GetImageSize"}, {"Attribute", "PointSize"}, {"Variable", "Points"}}),
              std::nullopt);
    EXPECT_EQ(Get("Points"), QStringLiteral("50,100"));
    // The resolution reaches the expressions: a crop of 10 × 10 points.
    ASSERT_EQ(RunAction(Resize("Crop", "0", "0", "DPI(X)/72*10", "DPI(Y)/72*10")), std::nullopt);
    EXPECT_EQ(Buffer()->PixelSize(), QSize(20, 10));
    EXPECT_EQ(qvr::qvr_DPI(*Buffer()), QSizeF(144, 72));

    EXPECT_EQ(RunAction(Resize("SetDPI", "0", "0", "0", "72")), QStringLiteral("Set DPI failed for 0.000000,72.000000"));
}

TEST_F(ImageBufferActionTest, FlipsAndTurnsMovePixelsExactly)
{
    const struct
    {
        QVariantMap action;
        QSize size;
        uint32_t topLeft;
        uint32_t topRight;
    } cases[] = {
        {Transform("FlipHorizontal"), {100, 50}, kGreen, kRed},
        {Transform("FlipVertical"), {100, 50}, kBlue, kWhite},
        {Transform("RotateCW"), {50, 100}, kBlue, kRed},
        {Transform("Rotate180"), {100, 50}, kWhite, kBlue},
        {Transform("RotateCCW"), {50, 100}, kGreen, kWhite},
        {Transform("FreeRotate", "IMAGE(Width)-10"), {50, 100}, kBlue, kRed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.action).toStdString());
        PutImage(Quarters(100, 50));
        ASSERT_EQ(RunAction(c.action), std::nullopt);
        const std::optional<QVImage> image = Buffer();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->PixelSize(), c.size);
        EXPECT_EQ(image->PixelAt(2, 2), c.topLeft);
        EXPECT_EQ(image->PixelAt(c.size.width() - 3, 2), c.topRight);
    }
    EXPECT_EQ(RunAction(Transform("FreeRotate", "x+")), QStringLiteral("Transform Image Rotate failed to evaluate x+"));
}

TEST_F(ImageBufferActionTest, TrimCutsClearEdgesAndEmptyClipboardsAreReported)
{
    PutImage(Quarters(10, 10));
    ASSERT_EQ(RunAction(Resize("AddMargin", "3", "4", "5", "6")), std::nullopt);
    EXPECT_EQ(Buffer()->PixelSize(), QSize(18, 20));
    ASSERT_EQ(RunAction({{"MacroActionType", "TrimImage"}}), std::nullopt);
    EXPECT_EQ(Buffer()->PixelSize(), QSize(10, 10));
    EXPECT_EQ(Buffer()->PixelAt(0, 0), kRed);

    ASSERT_TRUE(ClipboardTarget().WriteClipboardDataSet(XClipboardDataSet::MakeShared(QStringLiteral("text"))));
    Put("Size", "kept");
    ASSERT_EQ(RunAction({{"MacroActionType", "GetImageSize"}, {"Variable", "Size"}}), std::nullopt);
    EXPECT_EQ(Get("Size"), QString());
    EXPECT_EQ(RunAction({{"MacroActionType", "TrimImage"}}), QStringLiteral("Trim Image failed to get source image"));
    EXPECT_EQ(RunAction(Resize("Crop", "0", "0", "1", "1")), QStringLiteral("Resize Image cannot get source image"));
    EXPECT_EQ(RunAction(Transform("RotateCW")), QStringLiteral("Transform Image cannot get source image"));
}

TEST(ImageBufferActionKeys, ResizeNeedsItsKindAndEveryKeyLoadsBack)
{
    AResizeImage resize;
    EXPECT_THROW(resize.InitializeFromDictionary({{"Width", "5"}}), XException);
    EXPECT_THROW(resize.InitializeFromDictionary({{"ResizeAction", "scaleTo"}}), XException);

    const QVariantMap dictionaries[] = {
        {{"MacroActionType", "ResizeImage"}, {"ResizeAction", "Crop"}, {"Left", "1"}, {"Top", "2"},
         {"Width", "3"}, {"Height", "4"}, {"TargetUseTriggerClipboard", true}},
        {{"MacroActionType", "TransformImage"}, {"TransformAction", "FreeRotate"}, {"Rotation", "-30"}},
        {{"MacroActionType", "GetImageSize"}, {"Attribute", "PixekHeight"}, {"Variable", "Tall"}},
        {{"MacroActionType", "NewImage"}, {"Width", "7"}, {"Height", "8"}, {"Red", 1}, {"Green", 2}, {"Blue", 3},
         {"Alpha", 40}},
        {{"MacroActionType", "TrimImage"}},
    };
    for (const QVariantMap& stored : dictionaries)
    {
        SCOPED_TRACE(QVFormat("%@", stored).toStdString());
        const std::unique_ptr<HBaseAction> action = Load(stored);
        ASSERT_TRUE(action);
        const QVariantMap saved = action->Clone()->CopyToPropertyList();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            EXPECT_TRUE(PlistEqual(saved.value(it.key()), it.value())) << DescribeDifference(stored, saved).toStdString();
    }
    AGetImageSize defaults;
    defaults.InitializeFromDictionary({{"Attribute", "PixelHeight"}});
    EXPECT_EQ(defaults.GetAttribute(), kSizeAttributePixelSize);
    EXPECT_EQ(defaults.GetVariable(), QStringLiteral("VarName"));
}

QVariantMap Draw(const char* kind, const char* left, const char* top, const char* width, const char* height,
                 const char* thickness = "0", const char* corner = "0")
{
    return {{"MacroActionType", "DrawImage"}, {"DrawAction", kind}, {"Left", left}, {"Top", top},
            {"Width", width}, {"Height", height}, {"Thickness", thickness}, {"Corner", corner},
            {"FillRed", 0}, {"FillGreen", 0}, {"FillBlue", 255}, {"FillAlpha", 100}};
}

QVImage Blank(int width, int height)
{
    return *QVImage::FromBGRA(width, height, QByteArray(width * height * 4, '\xff'));
}

TEST_F(ImageBufferActionTest, DrawnShapesLandWhereTheirPositionsSay)
{
    const struct
    {
        QVariantMap action;
        std::vector<std::tuple<int, int, bool>> probes; // x, y, painted
    } cases[] = {
        // The oval from its centre: the rectangle (40, 45)–(60, 55).
        {Draw("Oval", "50", "50", "20", "10"),
         {{50, 50, true}, {41, 50, true}, {58, 50, true}, {50, 46, true}, {50, 53, true},
          {38, 50, false}, {61, 50, false}, {50, 43, false}, {50, 56, false}, {40, 45, false}}},
        // Square corners fill the very corner; rounded ones leave it.
        {Draw("Rectangle", "10", "20", "30", "40", "0", "0.01"), {{10, 20, true}, {39, 59, true}, {9, 20, false}, {10, 60, false}}},
        {Draw("Rectangle", "10", "20", "30", "40", "0", "8"), {{10, 20, false}, {39, 59, false}, {25, 40, true}, {10, 40, true}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.action).toStdString());
        PutImage(Blank(100, 100));
        ASSERT_EQ(RunAction(c.action), std::nullopt);
        const std::optional<QVImage> image = Buffer();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->PixelSize(), QSize(100, 100));
        for (const auto& [x, y, painted] : c.probes)
            EXPECT_EQ(image->PixelAt(x, y), painted ? 0xFF0000FFu : kWhite) << x << "," << y;
    }

    // A line with the default stroke (red, 5 pixels): along the diagonal from the top-left down.
    PutImage(Blank(100, 100));
    ASSERT_EQ(RunAction({{"MacroActionType", "DrawImage"}, {"DrawAction", "Line"}, {"Left", "0"}, {"Top", "0"},
                         {"Width", "100"}, {"Height", "100"}}),
              std::nullopt);
    for (int at : {5, 50, 95})
    {
        EXPECT_EQ(Buffer()->PixelAt(at, at), kRed) << at;
        EXPECT_EQ(Buffer()->PixelAt(at, 99 - at) == kRed, at == 50) << at;
    }

    // Nothing to fill and no stroke: the image is unchanged, yet written back.
    PutImage(Blank(100, 100));
    const QVImage before = *Buffer();
    ASSERT_EQ(RunAction({{"MacroActionType", "DrawImage"}, {"DrawAction", "Oval"}, {"Thickness", "0"}}),
              std::nullopt);
    const std::optional<QVImage> after = Buffer();
    EXPECT_FALSE(after->IsSameObject(before));
    EXPECT_EQ(after->Pixels().size(), before.Pixels().size());
    EXPECT_EQ(cv::norm(after->Pixels(), before.Pixels(), cv::NORM_INF), 0);

    EXPECT_EQ(RunAction(Draw("Oval", "1", "x+", "1", "1")), QStringLiteral("Draw Image failed to evaluate x+"));
}

TEST_F(ImageBufferActionTest, CompositePlacesTheSourcePictureUnscaledOrScaled)
{
    const auto stamp = CSClipboardDataSet::MakeShared(QStringLiteral("Stamp"), QStringLiteral("STAMP-UID"));
    stamp->SetClipboardDataSet(XClipboardDataSet::MakeShared(Quarters(10, 10)));
    CSClipboardDomain::InsertClipDataSet(stamp, QString());
    const QVariantMap source = {{"SourceUseNamedClipboard", true}, {"SourceNamedClipboardUID", "STAMP-UID"}};
    const auto composite = [&](const char* left, const char* top, const char* width, const char* height) {
        QVariantMap action = source;
        action.insert({{"MacroActionType", "CompositeImage"}, {"Left", left}, {"Top", top}, {"Width", width},
                       {"Height", height}});
        return action;
    };
    const struct
    {
        QVariantMap action;
        std::vector<std::tuple<int, int, uint32_t>> probes;
    } cases[] = {
        {composite("0", "0", "0", "0"), {{0, 0, kRed}, {9, 0, kGreen}, {9, 9, kWhite}, {0, 9, kBlue}, {10, 10, kWhite}, {0, 10, kWhite}}},
        {composite("0", "0", "50", "50"), {{2, 2, kRed}, {47, 2, kGreen}, {2, 47, kBlue}, {47, 47, kWhite}, {51, 51, kWhite}}},
        // A width that does not evaluate is none: the picture's own.
        {composite("SOURCEIMAGE(Width)", "IMAGE(Height)-10", "nonsense(", "0"), {{10, 90, kRed}, {14, 99, kBlue}, {10, 89, kWhite}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(QVFormat("%@", c.action).toStdString());
        PutImage(Blank(100, 100));
        ASSERT_EQ(RunAction(c.action), std::nullopt);
        const std::optional<QVImage> image = Buffer();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->PixelSize(), QSize(100, 100));
        for (const auto& [x, y, colour] : c.probes)
            EXPECT_EQ(image->PixelAt(x, y), colour) << x << "," << y;
    }
    EXPECT_EQ(RunAction(composite("nonsense(", "0", "0", "0")),
              QStringLiteral("Composite Image failed to evaluate nonsense("));
    QVariantMap empty = composite("0", "0", "0", "0");
    empty.insert("SourceNamedClipboardUID", "NOTHING-HERE");
    empty.insert("SourceNamedClipboardRedundantDisplayName", "Nothing");
    EXPECT_EQ(RunAction(empty), QStringLiteral("Composite Image cannot get source data"));
}

} // namespace ImageBufferActionTests

#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include "Actions/Framework/HBaseAction.h"
#include "Actions/Images/ACompositeImage.h"
#include "Actions/Images/ADrawImage.h"
#include "Actions/Images/AGetImageSize.h"
#include "Actions/Images/ANewImage.h"
#include "Actions/Images/AOCRImage.h"
#include "Actions/Images/AResizeImage.h"
#include "Actions/Images/ASetDesktopImage.h"
#include "Actions/Images/ASetFileIcon.h"
#include "Actions/Images/ATransformImage.h"
#include "Actions/InterfaceControl/AFindImage.h"
#include "Actions/InterfaceControl/AScreenCapture.h"
#include "Actions/Screen/AHiliteLocation.h"
#include "Descriptions/Actions/Sources/SharedFieldDescriptions.h"
#include "Descriptions/HBaseActionDescription.h"
#include "Platform/QVFormat.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
std::unique_ptr<HBaseAction> LoadImageAction(const char* type, QVariantMap settings)
{
    settings.insert(QStringLiteral("MacroActionType"), QString::fromLatin1(type));
    return HBaseAction::CreateFromPropertyList(settings);
}

QString ImageBody(const HBaseAction& action)
{
    return HBaseActionDescription::GetActionExtraHTML(action);
}

QString DataURLsOut(QString html)
{
    static const QRegularExpression url(QStringLiteral("src=\"data[^\"]*\""));
    return html.replace(url, QStringLiteral("src=URL"));
}

QVImage Square(int side, QColor colour = Qt::red)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return *QVImage::FromQImage(image);
}

TEST(ImageActionSummary, ScreenCaptureShadowsAndResolution)
{
    struct Case
    {
        ScreenAreaType area;
        bool shadows, nominal;
        const char* body;
    };
    const Case cases[] = {
        {ScreenAreaType::ScreenMain, false, false, "\nIncluding shadows.<br />\n\n"},
        {ScreenAreaType::WindowFront, false, false, "\n\n\n"},
        {ScreenAreaType::WindowFront, true, false, "\nIncluding shadows.<br />\n\n"},
        {ScreenAreaType::Area, false, true, "\nIncluding shadows.<br />\nAlways use nominal (72dpi) resolution.<br />\n"},
        {ScreenAreaType::WindowIndex, false, true, "\n\nAlways use nominal (72dpi) resolution.<br />\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        AScreenCapture capture;
        HScreenArea area;
        area.SetType(c.area);
        capture.SetScreenArea(area);
        capture.SetIncludeShadows(c.shadows);
        capture.SetAlwaysNominalResolution(c.nominal);
        EXPECT_EQ(ImageBody(capture), QString::fromUtf8(c.body));
        EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(capture),
                  capture.GetActionDescriptionString() + " to " + capture.GetDestination().GetDisplayName());
    }
}

TEST(ImageActionSummary, FindImageTitleAndBody)
{
    AFindImage find;
    find.SetSelection(AFindImageSelectionType::Best);
    find.SetVariable("Where");
    find.SetWaitForImage(true);
    ActionImageSource source;
    source.SetType(ActionImageSourceType::TriggerClipboard);
    find.SetImageSource(source);
    EXPECT_EQ(HBaseActionDescription::GetActionHTMLDescriptionString(find),
              QString::fromUtf8("Find the best image to Variable “Where”"));
    EXPECT_EQ(ImageBody(find), "\nImage from " + qvr::encodeHTML(source.GetActionDescriptionString()) +
                              ". Fuzz: 15%<br />\nin " + qvr::encodeHTML(find.GetScreenArea().GetDescription(true)) +
                              ".<br />\nWait for Image.%<br />\n");
    HScreenArea area;
    area.SetType(ScreenAreaType::WindowNameContaining);
    area.SetWindowName("Mail.*");
    find.SetScreenArea(area);
    EXPECT_EQ(find.ActionCouldBeRegExStrings(), QStringList{"Mail.*"});
    area.SetType(ScreenAreaType::WindowNameMatching);
    find.SetScreenArea(area);
    EXPECT_EQ(find.ActionCouldBeRegExStrings(), std::nullopt);
}

TEST(ImageActionSummary, ImageSourceSummaries)
{
    ActionImageSource source;
    source.SetType(ActionImageSourceType::File);
    source.SetPath("/tmp/picture.png");
    const QString fromFile = SharedFieldDescriptions::GetActionExtraHTML(source);
    EXPECT_EQ(fromFile, "Image from " + qvr::encodeHTML(source.GetActionDescriptionString()));
    EXPECT_FALSE(fromFile.startsWith('\n') || fromFile.endsWith('\n'));

    // A held image is framed for the summary and shown at its own (framed) size.
    source.SetType(ActionImageSourceType::Image);
    EXPECT_EQ(SharedFieldDescriptions::GetActionExtraHTML(source), QString());
    source.SetImage(Square(20));
    const QString held = SharedFieldDescriptions::GetActionExtraHTML(source);
    EXPECT_EQ(DataURLsOut(held), "<img src=URL alt=\"Image\" width=\"22\" height=\"22\" />");
    // Shown again, the same framed image and its encoding are used.
    EXPECT_EQ(SharedFieldDescriptions::GetActionExtraHTML(source), held);

    // An icon bigger than 512 points is drawn at most 512 points a side.
    source.SetType(ActionImageSourceType::Icon);
    QImage wide(1024, 256, QImage::Format_ARGB32);
    wide.fill(Qt::blue);
    source.SetIcon(XIcon(*QVImage::FromQImage(wide)));
    EXPECT_EQ(DataURLsOut(SharedFieldDescriptions::GetActionExtraHTML(source)),
              "<img src=URL alt=\"Image\" width=\"512\" height=\"128\" />");
    source.SetIcon(XIcon());
    EXPECT_EQ(SharedFieldDescriptions::GetActionExtraHTML(source), QString());
}

TEST(ImageActionSummary, ScreenAreaKinds)
{
    struct Case
    {
        ScreenAreaType type;
        bool two, three, screen, window, area;
    };
    const Case cases[] = {
        {ScreenAreaType::ScreenAll, false, false, true, false, false},
        {ScreenAreaType::ScreenMain, false, false, true, false, false},
        {ScreenAreaType::ScreenSecond, true, false, true, false, false},
        {ScreenAreaType::ScreenThird, true, true, true, false, false},
        {ScreenAreaType::ScreenInternal, true, false, true, false, false},
        {ScreenAreaType::ScreenExternal, true, false, true, false, false},
        {ScreenAreaType::ScreenFront, true, false, true, false, false},
        {ScreenAreaType::ScreenBack, true, false, true, false, false},
        {ScreenAreaType::ScreenBack2, true, true, true, false, false},
        {ScreenAreaType::ScreenMouse, true, false, true, false, false},
        {ScreenAreaType::ScreenIndex, false, false, true, false, false},
        {ScreenAreaType::WindowFront, false, false, false, true, false},
        {ScreenAreaType::WindowName, false, false, false, true, false},
        {ScreenAreaType::WindowNameContaining, false, false, false, true, false},
        {ScreenAreaType::WindowNameMatching, false, false, false, true, false},
        {ScreenAreaType::WindowIndex, false, false, false, true, false},
        {ScreenAreaType::Area, false, false, false, false, true},
        {ScreenAreaType(17), false, false, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(ScreenAreaTypeSensibleOnlyWithAtLeastTwoScreens(c.type), c.two);
        EXPECT_EQ(ScreenAreaTypeSensibleOnlyWithAtLeastThreeScreens(c.type), c.three);
        EXPECT_EQ(ScreenAreaTypeIsScreen(c.type), c.screen);
        EXPECT_EQ(ScreenAreaTypeIsWindow(c.type), c.window);
        EXPECT_EQ(ScreenAreaTypeUsesArea(c.type), c.area);
        HScreenArea area;
        area.SetType(c.type);
        area.SetWindowName("Doc.*");
        EXPECT_EQ(area.ActionCouldBeRegExStrings().has_value(), c.type == ScreenAreaType::WindowNameContaining);
    }
}

TEST(ImageActionSummary, TransformTitlesAndTheCataloguesConstructor)
{
    for (int kind = 0; kind <= 5; ++kind)
    {
        SCOPED_TRACE(kTransformImageActionTypeNames[kind]);
        const ATransformImage action{TransformImageActionType(kind)};
        EXPECT_EQ(action.GetAction(), TransformImageActionType(kind));
        EXPECT_EQ(action.GetRotation(), "45");
        const QString title = HBaseActionDescription::GetActionHTMLDescriptionString(action);
        EXPECT_TRUE(title.contains(action.GetTarget().GetDisplayName())) << title.toStdString();
        EXPECT_EQ(title.contains("45"), kind == kTransformImageFreeRotate) << title.toStdString();
    }
}

TEST(ImageActionSummary, ResizeCompositeAndDrawBodies)
{
    struct Case
    {
        const char* type;
        QVariantMap settings;
        std::string body;
    };
    const Case cases[] = {
        {"ResizeImage", {{"ResizeAction", "ScaleToFit"}, {"Width", "640"}, {"Height", "480"}},
         "\nTo fit 640 wide, 480 high.<br />\n\n\n\n"},
        {"ResizeImage", {{"ResizeAction", "ResizeTo"}, {"Width", "640"}, {"Height", "480"}},
         "\nTo  640 wide, 480 high.<br />\n\n\n\n"},
        {"ResizeImage", {{"ResizeAction", "AddMargin"}, {"Left", "1"}, {"Top", "2"}, {"Width", "3"}, {"Height", "4"}},
         "\n\nAdd 1 at left,2 at top, 3 at right, 4 at bottom.<br />\n\n\n"},
        {"ResizeImage", {{"ResizeAction", "Crop"}, {"Left", "1"}, {"Top", "2"}, {"Width", "3"}, {"Height", "4"}},
         "\n\n\nFrom (1,2) 3 wide, 4 high.<br />\n\n"},
        {"ResizeImage", {{"ResizeAction", "SetDPI"}, {"Width", "144"}, {"Height", "144"}}, "\n\n\n\nTo DPI (144,144).<br />\n"},
        {"CompositeImage", {{"Left", "5"}, {"Top", "6"}, {"Width", "0"}, {"Height", "0"}}, "\n \n At (5,6).<br />\n"},
        {"CompositeImage", {{"Left", "5"}, {"Top", "6"}, {"Width", "00"}, {"Height", "0"}},
         "\n \n In (5,6,00,0).<br />\n"},
        {"HiliteLocation", {{"Animate", true}, {"DisplayTime", "3"}}, "\nAnimate and display for 3 seconds.<br />\n"},
        {"HiliteLocation", {{"Animate", false}, {"DisplayTime", "1.5"}}, "\nDisplay for 1.5 seconds.<br />\n"},
        {"GetImageSize", {{"Variable", "Size"}}, "\n\nTo variable \u2018Size\u2019<br />\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.body);
        std::unique_ptr<HBaseAction> action;
        try
        {
            action = LoadImageAction(c.type, c.settings);
        }
        catch (const XException& exception)
        {
            FAIL() << exception.Message().toStdString();
        }
        ASSERT_TRUE(action);
        EXPECT_EQ(ImageBody(*action).toStdString(), c.body);
    }

    ADrawImage line;
    line.SetKind(kDrawImageLine);
    EXPECT_FALSE(ImageBody(line).contains("Fill")) << ImageBody(line).toStdString();
    EXPECT_TRUE(ImageBody(line).contains("<span class=\"IconLabel\">Stroke</span> <img src=\"data")) << ImageBody(line).toStdString();
    ADrawImage rectangle;
    rectangle.SetKind(kDrawImageRectangle);
    rectangle.SetFillColor(Qt::green);
    EXPECT_EQ(DataURLsOut(ImageBody(rectangle)),
              "\n " +
                  QVFormat(qvr::localized("qvDrawImageRectangleHTML"), "100", "100", "200", "200", "5", "0") +
                  "<br />\n <span class=\"IconLabel\">Fill</span> <img src=URL alt=\"Swatch\" width=\"16\" height=\"16\" /> "
                  "<span class=\"IconLabel\">Stroke</span> <img src=URL alt=\"Swatch\" width=\"16\" height=\"16\" /><br />\n");
}

TEST(ImageActionSummary, DesktopPictureFillsOnlyWhatItLeavesUncovered)
{
    for (int scaling = 0; scaling <= 3; ++scaling)
    {
        SCOPED_TRACE(kDesktopScalingTypeNames[scaling]);
        const bool needs = scaling == int(DesktopScalingType::FitToScreen) ||
                           scaling == int(DesktopScalingType::CenterUnscaled);
        EXPECT_EQ(ASetDesktopImage::NeedsBackgroundColor(DesktopScalingType(scaling)), needs);
        ASetDesktopImage action;
        action.SetScaling(DesktopScalingType(scaling));
        action.SetBackgroundColor(QColor(Qt::blue));
        const QString body = ImageBody(action);
        EXPECT_TRUE(body.startsWith('\n' + qvr::encodeHTML(qvr::localized(QStringLiteral("qvSetDesktopImage") +
                                                                           kDesktopScalingTypeNames[scaling]))));
        EXPECT_EQ(body.contains(", Background Fill: </span><img src=\"data"), needs) << body.toStdString();
    }
}

TEST(ImageActionSummary, ColourSettersKeepRGBCopiesOrNone)
{
    const QColor cmyk = QColor::fromCmyk(0, 255, 255, 0);
    ANewImage image;
    ADrawImage draw;
    ASetDesktopImage desktop;
    image.SetColor(cmyk);
    draw.SetFillColor(cmyk);
    draw.SetStrokeColor(cmyk);
    desktop.SetBackgroundColor(cmyk);
    for (const QColor& kept : {image.GetColour(), draw.GetFillColor(), draw.GetStrokeColor(), *desktop.GetBackgroundColor()})
    {
        EXPECT_EQ(kept.spec(), QColor::Rgb);
        EXPECT_EQ(kept.rgb(), qRgb(255, 0, 0));
    }
    desktop.SetBackgroundColor(QColor());
    EXPECT_EQ(desktop.GetBackgroundColor(), std::nullopt);
    image.SetColor(QColor());
    EXPECT_TRUE(ImageBody(image).contains("</span><img src= alt=\"Swatch\"")) << ImageBody(image).toStdString();
}

TEST(ImageActionSummary, OCRNamesItsRecogniser)
{
    AOCRImage ocr;
    ocr.SetLanguage(AOCRImage::DefaultLanguage());
    ASSERT_TRUE(ocr.IsAppleVision());
    EXPECT_TRUE(ImageBody(ocr).startsWith("\nUsing Apple Text Recognition<br />\n")) << ImageBody(ocr).toStdString();
    ocr.UpdateToDefaultValues(true);
    EXPECT_TRUE(ocr.IsAppleVision());
    // The language's data file by its category and name, with the size still to download.
    ocr.SetLanguage("Languages/deu");
    EXPECT_TRUE(ImageBody(ocr).startsWith("\nUsing Languages&#58; deu &#40;download 0.0 MB&#41;<br />\n"))
        << ImageBody(ocr).toStdString();
    ocr.UpdateToDefaultValues(false);
    EXPECT_EQ(ocr.GetLanguage(), "Languages/deu");
    // With no data file downloaded there is no better default.
    ocr.UpdateToDefaultValues(true);
    EXPECT_EQ(ocr.GetLanguage(), "Languages/deu");
}

TEST(ImageActionSummary, FileIconShowsItsImageLine)
{
    ASetFileIcon icon;
    ActionImageSource source;
    source.SetType(ActionImageSourceType::SystemClipboard);
    icon.SetImageSource(source);
    EXPECT_EQ(ImageBody(icon), "\nImage from " + qvr::encodeHTML(source.GetActionDescriptionString()) + "<br />\n");
    source.SetType(ActionImageSourceType::Image);
    icon.SetImageSource(source);
    EXPECT_EQ(ImageBody(icon), "\n\n");
}
} // namespace

namespace
{
TEST(ImageActionSummary, CoordinateFieldsAreLabelledByWhatTheyMeasure)
{
    using ArrowString::StyleSet;
    const std::pair<ResizeImageActionType, StyleSet> resizes[] = {
        {kResizeImageScaleTo, StyleSet::kWidthHeight},          {kResizeImageScaleToFit, StyleSet::kWidthHeight},
        {kResizeImageResizeTo, StyleSet::kWidthHeight},         {kResizeImageAddMargin, StyleSet::kLeftUpRightDown},
        {kResizeImageCrop, StyleSet::kRightDownWidthHeight},    {kResizeImageSetDPI, StyleSet::kWidthHeight},
    };
    for (const auto& [kind, set] : resizes)
    {
        AResizeImage action;
        action.SetAction(kind);
        EXPECT_EQ(action.GetArrowStyles(), set) << kResizeImageActionTypeNames[kind];
    }
    const std::pair<DrawImageActionType, StyleSet> draws[] = {{kDrawImageLine, StyleSet::kRightDownRightDown},
                                                              {kDrawImageRectangle, StyleSet::kRightDownWidthHeight},
                                                              {kDrawImageOval, StyleSet::kRightDownToCenterWidthHeight}};
    for (const auto& [kind, set] : draws)
    {
        ADrawImage action;
        action.SetKind(kind);
        EXPECT_EQ(action.GetArrowStyles(), set) << kDrawImageActionTypeNames[kind];
    }
    const std::pair<const char*, StyleSet> highlights[] = {{"Rectangle", StyleSet::kRightDownWidthHeight},
                                                           {"Oval", StyleSet::kRightDownToCenterWidthHeight},
                                                           {"Target", StyleSet::kRightDownToCenterWidthHeight}};
    for (const auto& [style, set] : highlights)
    {
        const auto action = LoadImageAction("HiliteLocation", {{"Style", style}});
        ASSERT_TRUE(action);
        EXPECT_EQ(static_cast<const AHiliteLocation&>(*action).GetArrowStyles(), set) << style;
    }
    using ArrowString::Arrow;
    EXPECT_EQ(ArrowString::Arrows(StyleSet::kRightDownToCenterWidthHeight),
              (std::array<Arrow, 4>{Arrow::RightToCenter, Arrow::DownToCenter, Arrow::Width, Arrow::Height}));
    EXPECT_EQ(ArrowString::Arrows(StyleSet::kLeftUpRightDown),
              (std::array<Arrow, 4>{Arrow::Left, Arrow::Up, Arrow::Right, Arrow::Down}));
}
} // namespace

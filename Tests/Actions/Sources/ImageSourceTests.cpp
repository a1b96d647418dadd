#include <gtest/gtest.h>

#include "Actions/Sources/ActionImageSource.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/Simulated/SimulatedDesktop.h"
#include "Support/TestSupport.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "Utility/Text/QVBasicStringExtension.h"

using Type = ActionImageSourceType;

namespace
{

QByteArray Encoded(int width, int height)
{
    return QVImage::FromBGRA(width, height, QByteArray(width * height * 4, '\x7f'))->EncodedData();
}

ActionImageSource Loaded(const QVariantMap& dictionary)
{
    ActionImageSource source;
    source.InitializeFromDictionary(dictionary);
    return source;
}

} // namespace

TEST(ImageSourceKeys, LoadSaveCompare)
{
    const QByteArray encoded = Encoded(3, 2);
    ActionImageSource image = Loaded({{"Image", encoded}});
    EXPECT_EQ(image.GetType(), Type::Image);
    ASSERT_TRUE(image.GetImage());
    QVariantMap saved;
    image.SaveToDictionary(saved);
    EXPECT_EQ(saved, QVariantMap({{"Image", encoded}})); // no "ImageSource", the bytes as loaded

    const ActionImageSource screen = Loaded({{"ImageSource", "Screen"}});
    EXPECT_EQ(screen.GetType(), Type::Screen);
    EXPECT_EQ(screen.GetScreenArea().GetType(), ScreenAreaType::ScreenAll);
    saved.clear();
    screen.SaveToDictionary(saved);
    EXPECT_EQ(saved, QVariantMap({{"ImageSource", "Screen"},
                                  {"ImageScreenArea", QVariantMap{{"ScreenAreaType", "ScreenAll"}}}}));

    const ActionImageSource file =
        Loaded({{"ImageSource", "File"}, {"ImagePath", "~/a.png"}, {"Image", encoded}});
    EXPECT_EQ(file.GetPath(), "~/a.png");
    EXPECT_FALSE(file.GetImage()); // only the stored kind's keys are read
    EXPECT_EQ(Loaded({{"ImageSource", "screen"}}).GetType(), Type::Image);

    EXPECT_EQ(Loaded({{"ImageSource", "SystemClipboard"}})
                  .CompareWithSame(Loaded({{"ImageSource", "SystemClipboard"}})),
              0);
    EXPECT_EQ(image.CompareWithSame(Loaded({{"Image", encoded}})), 0);
    EXPECT_NE(image.CompareWithSame(Loaded({{"Image", Encoded(4, 2)}})), 0);
    EXPECT_EQ(image.CompareWithSame(file), -1);
}

TEST(ImageSourceResults, Kinds)
{
    const QString path = TestSupport::TestRoot() + "/picture.tiff";
    ASSERT_TRUE(TestSupport::WriteFile(path, Encoded(5, 4)));
    ActionImageSource file = Loaded({{"ImageSource", "File"}, {"ImagePath", path}});
    const auto image = file.GetSourceResult(false, false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->PixelSize(), QSize(5, 4));
    EXPECT_TRUE(file.GetSourceResultClipboard(false, false, false));

    file.SetPath("picture.tiff"); // relative, no base folder
    EXPECT_FALSE(file.GetSourceResult(false, false));
    EXPECT_FALSE(file.GetSourceResultClipboard(false, false, true));

    // A custom icon shows the image its saved data holds; so does a built-in one.
    ActionImageSource icon = Loaded({{"ImageSource", "Icon"}, {"Icon", Encoded(2, 3)}});
    ASSERT_TRUE(icon.GetSourceResult(false, false));
    EXPECT_EQ(icon.GetSourceResult(false, false)->PixelSize(), QSize(2, 3));
    EXPECT_TRUE(icon.GetSourceResultClipboard(false, false, false));
    icon.SetIcon(XIcon(QVIconRegistry::kGear));
    ASSERT_TRUE(icon.GetSourceResult(false, false));
    EXPECT_EQ(icon.GetSourceResult(false, false)->PointSize(), QSizeF(16, 16));
    icon.SetIcon(XIcon());
    EXPECT_FALSE(icon.GetSourceResult(false, false));
    EXPECT_FALSE(icon.GetSourceResultClipboard(false, false, false));

    // A clipboard holding only text has no image.
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(QVStyledText::FromPlain("text")),
                                        false);
    ActionImageSource clipboard = Loaded({{"ImageSource", "SystemClipboard"}});
    EXPECT_FALSE(clipboard.GetSourceResult(false, false));
    EXPECT_FALSE(clipboard.GetSourceResultClipboard(false, false, false));
    XClipboardHistory::PlaceInClipboard(XClipboardDataSet::MakeShared(*image), false);
    EXPECT_EQ(clipboard.GetSourceResult(false, false)->EncodedData(), image->EncodedData());

    const auto clip = CSClipboardDataSet::MakeShared("Words", QVUUIDString());
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    clip->SetClipboardDataSet(XClipboardDataSet::MakeShared(QVStyledText::FromPlain("only text")));
    ActionImageSource named =
        Loaded({{"ImageSource", "NamedClipboard"}, {"ImageNamedClipboardName", clip->GetUID()}});
    EXPECT_FALSE(named.GetSourceResultClipboard(false, false, false));
    clip->SetClipboardDataSet(XClipboardDataSet::MakeShared(*image));
    EXPECT_TRUE(named.GetSourceResultClipboard(false, false, false));
    EXPECT_EQ(named.GetActionDescriptionString(), "named clipboard “Words”");
    CSClipboardDomain::Stop();

    auto desktop = std::make_shared<Platform::SimulatedDesktop>();
    Platform::XDesktop::Install(desktop);
    const auto captured = Loaded({{"ImageSource", "Screen"}}).GetSourceResult(false, false);
    Platform::XDesktop::Install(nullptr);
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->PixelSize(), QSize(1920, 1080));
}

// Composite Image places text from a clipboard that holds only text: drawn with real fonts,
// which need the GUI application these tests have.
#include <gtest/gtest.h>

#include "Actions/Images/ACompositeImage.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Text/FontTextMeasurer.h"
#include "Utility/Text/QVStyledText.h"

TEST(CompositeText, TextFromTheSourceIsDrawnInsideItsRectangle)
{
    QV_REQUIRE_PRIVATE_BUS();
    Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
    CSClipboardDomain::Start();
    ASSERT_TRUE(FontTextMeasurer::InstallIfPossible());

    const auto canvas = CSClipboardDataSet::MakeShared(QStringLiteral("Canvas"), QStringLiteral("CANVAS-UID"));
    canvas->SetClipboardDataSet(
        XClipboardDataSet::MakeShared(*QVImage::FromBGRA(200, 100, QByteArray(200 * 100 * 4, '\xff'))));
    CSClipboardDomain::InsertClipDataSet(canvas, QString());
    ASSERT_TRUE(ClipboardTarget().WriteClipboardDataSet(
        XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QStringLiteral("WWWW WWWW WWWW")))));

    ACompositeImage composite;
    composite.InitializeFromDictionary({{"TargetUseNamedClipboard", true},
                                        {"TargetNamedClipboardUID", "CANVAS-UID"},
                                        {"Left", "20"},
                                        {"Top", "30"},
                                        {"Width", "60"},
                                        {"Height", "IMAGE(Height)-30"}});
    composite.DoAction();
    EXPECT_FALSE(composite.ThisActionHasFailed());
    const std::optional<QVImage> result = canvas->GetClipboardDataSet()->Image();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->PixelSize(), QSize(200, 100));
    // Ink inside the rectangle (20, 30)–(80, 100), wrapped onto more than one line, and none
    // outside it.
    int inkRows = 0;
    for (int y = 0; y < 100; ++y)
    {
        bool rowInked = false;
        for (int x = 0; x < 200; ++x)
        {
            const bool ink = result->PixelAt(x, y) != 0xFFFFFFFF;
            if (ink && (x < 20 || x >= 80 || y < 30))
                ADD_FAILURE() << "ink outside at " << x << "," << y;
            rowInked = rowInked || ink;
        }
        inkRows += rowInked ? 1 : 0;
    }
    EXPECT_GT(inkRows, 15);

    TextMeasurer::Install(nullptr);
    CSClipboardDomain::Stop();
    Platform::XPasteboard::Install(nullptr);
}

// Screenshots of the recording field in its three colour sets (not focused; focused in a window
// that is not key; focused in the key window, the one state with the clear button), kept for CI
// beside the other screens, with probes on the fill, the stroke and the clear button.
#include <QDir>
#include <QImage>

#include "EditorFields/Recording/HotKeyView.h"
#include "EditorFields/Recording/KeyMonitor.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVWindow.h"
#include "Platform/KeyboardLayout.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "QVBuiltPaths.h"

namespace
{
QString RecordingScreensFolder()
{
    const QString folder = qEnvironmentVariable("QV_SCREENS_DIR", QString::fromUtf8(QV_SCREENS_DIR));
    QDir().mkpath(folder);
    return folder;
}

int ColourDistance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}
} // namespace

TEST(RecordingFieldScreens, ThreeColourSetsAndTheClearButton)
{
    KeyMonitor::ResetForTesting();
    KeyMonitor::SetSuspendHook([](bool) {});
    // The key's name comes from the keyboard layout: one fixed layout, so the picture is the same
    // on every machine.
    Platform::KeyboardLayout::Install(*Platform::FixedKeyboardLayout::Compile(QStringLiteral("us")));
    SystemDefinedKeys::ResetForTesting();
    QVWindow window(QRectF(100, 100, 260, 60));
    auto* field = new HotKeyView(QRectF(10, 18, 240, 26));
    field->setHasClearButton(true);
    field->setModifiers(kCarbonCommand | kCarbonShift, 40);
    window.contentView()->addSubview(field);
    QVWindow other(QRectF(400, 100, 100, 60));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));

    struct Case
    {
        const char* name;
        KeySelectionView::ColorSet set;
        const KeySelectionView::KSVColors& colors;
        bool clearButton;
    };
    const Case cases[] = {
        {"Normal", KeySelectionView::ColorSet::Normal, KeySelectionView::normalColors(), false},
        {"FirstKey", KeySelectionView::ColorSet::FirstKey, KeySelectionView::firstKeyColors(), true},
        {"First", KeySelectionView::ColorSet::First, KeySelectionView::firstColors(), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.set == KeySelectionView::ColorSet::Normal)
            ASSERT_TRUE(window.makeFirstResponder(nullptr));
        else
            ASSERT_TRUE(window.makeFirstResponder(field));
        if (c.set == KeySelectionView::ColorSet::First)
        {
            ASSERT_TRUE(TestSupport::ActivateForTest(&other));
        }
        field->repaint();
        ASSERT_EQ(field->lastColorSet(), c.set);
        EXPECT_EQ(field->clearButtonShown(), c.clearButton);
        const QImage image = field->grab().toImage();
        EXPECT_TRUE(image.save(RecordingScreensFolder() + QStringLiteral("/HotKeyField%1.png").arg(QLatin1String(c.name))));

        // Fill: inside the fill rectangle (inset 4), clear of the text; stroke: the line 2.6 in.
        const QColor fill = c.colors.fill.Resolve();
        EXPECT_LE(ColourDistance(image.pixelColor(6, 6), fill), 6) << image.pixelColor(6, 6).name().toStdString();
        const QColor stroke = c.colors.stroke.Resolve();
        const QColor line = image.pixelColor(field->width() / 4, 2);
        EXPECT_LT(ColourDistance(line, stroke), ColourDistance(line, fill)) << line.name().toStdString();
        // The clear button, 13 points square, 5 from the right edge, in the vertical middle.
        const QColor close = image.pixelColor(field->width() - 5 - 7, field->height() / 2);
        EXPECT_EQ(ColourDistance(close, fill) > 30, c.clearButton) << close.name().toStdString();
    }
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    window.makeFirstResponder(nullptr);
    KeyMonitor::ResetForTesting();
    Platform::KeyboardLayout::Install(nullptr);
    SystemDefinedKeys::ResetForTesting();
}

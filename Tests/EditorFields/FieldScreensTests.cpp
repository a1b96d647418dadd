// Screenshots of the field controls, kept for CI beside the other screens: a text view of every
// field kind, focused and not; result displays in each error state; the style sample. The rule
// the pictures show is probed too: the badge square of a focused view, for the kinds that have one.
#include <QDir>
#include <QImage>
#include <QPainter>

#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/FieldKindDisplay.h"
#include "EditorFields/SampleTextView.h"
#include "EditorFields/TextFieldEditor.h"
#include "FieldsTestSupport.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "QVBuiltPaths.h"

using namespace FieldsTest;

namespace
{
QString ScreensFolder()
{
    const QString folder = qEnvironmentVariable("QV_SCREENS_DIR", QString::fromUtf8(QV_SCREENS_DIR));
    QDir().mkpath(folder);
    return folder;
}
} // namespace

TEST(FieldScreens, EveryKindFocusedAndNotWithItsBadge)
{
    QVWindow window(QRectF(100, 100, 360, 8 * 40 + 10));
    std::vector<ActionOnChangeTextView*> views;
    for (int kind = 0; kind < 8; ++kind)
    {
        auto* view = new ActionOnChangeTextView(QRectF(10, 8 * 40 - 40 * kind - 30, 340, 34));
        view->setCompletionFieldKind(Completions::FieldKind(kind));
        view->setActionStringValue(QStringLiteral("Kind %1 %2").arg(kind).arg(Completions::KindToString(kind)));
        window.contentView()->addSubview(view);
        views.push_back(view);
    }
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    ASSERT_TRUE(window.makeFirstResponder(nullptr));
    EXPECT_TRUE(window.grab().toImage().save(ScreensFolder() + "/FieldKindsUnfocused.png"));

    const QColor square =
        NamedColors::completionKindBackground().Resolve().alpha() == 255 ? NamedColors::completionKindBackground().Resolve() : QColor();
    for (int kind = 0; kind < 8; ++kind)
    {
        SCOPED_TRACE(kind);
        ActionOnChangeTextView* view = views[size_t(kind)];
        ASSERT_TRUE(window.makeFirstResponder(view));
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return view->fieldKindDisplay() != nullptr; }));
        const QImage image = view->grab().toImage();
        EXPECT_TRUE(image.save(ScreensFolder() + QStringLiteral("/FieldKind%1Focused.png").arg(kind)));
        // A pixel of the square's corner, away from the letter: the square darkens the white.
        const QColor corner = image.pixelColor(view->width() - 2 - 12, 2);
        const bool badge = !FieldKindLetter(Completions::FieldKind(kind)).isEmpty();
        EXPECT_EQ(corner.lightness() < image.pixelColor(view->width() - 2 - 20, 2).lightness(), badge)
            << corner.name().toStdString();
        if (square.isValid() && badge)
        {
            EXPECT_EQ(corner, square);
        }
    }
}

TEST(FieldScreens, ResultDisplaysInEachErrorStateAndTheStyleSample)
{
    QVWindow window(QRectF(100, 100, 320, 260));
    const struct
    {
        CalculateErrorType error;
        bool message;
        const char* text;
    } states[] = {
        {CalculateErrorType::kNone, false, "12.5"},
        {CalculateErrorType::kNone, true, "a message"},
        {CalculateErrorType::kSyntaxError, true, "Syntax error"},
        {CalculateErrorType::kTokenTextError, true, "Token error"},
        {CalculateErrorType::kUndefinedVariable, true, "Undefined variable"},
        {CalculateErrorType::kUndefinedLocalVariable, true, "Undefined local variable"},
    };
    double y = 220;
    for (const auto& state : states)
    {
        auto* field = new QVTextField(QRectF(10, y, 300, 26));
        window.contentView()->addSubview(field);
        qvr::setDisplayResult(field, QString::fromUtf8(state.text), state.message, state.error);
        y -= 32;
    }
    auto* sample = new SampleTextView(QRectF(10, 10, 300, 20));
    window.contentView()->addSubview(sample);
    QVTextAttributes large;
    large.fontSize = 22;
    large.bold = true;
    sample->setAttributedString(QVStyledText("Sample Text", large));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    EXPECT_TRUE(window.grab().toImage().save(ScreensFolder() + "/FieldResultDisplays.png"));
    EXPECT_GT(sample->frame().height(), 20);
}

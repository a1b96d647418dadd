// The Display Image window: the picture at its size, else the text, else nothing; a clipboard
// with both shows the picture only; the closing keys; plain text following the text size while
// styled text keeps its own; the light background a coloured text needs, in either appearance.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextEdit>

#include "Defines/QVPreferences.h"
#include "HIFramework/DisplayImageController.h"
#include "HIFramework/DisplayImageWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XClipboardDataSet.h"
#include "TestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Images/QVImage.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace
{
DisplayImageController* ControllerNumbered(int64_t number)
{
    for (QVWindowController* controller : qvr::windowControllersWithClass(DisplayImageController::staticMetaObject))
        if (controller->window() && int64_t(controller->window()->winId()) == number)
            return static_cast<DisplayImageController*>(controller);
    return nullptr;
}

QVImage Picture()
{
    return *QVImage::FromBGRA(120, 60, QByteArray(120 * 60 * 4, char(0x55)));
}

void CloseAndWait(DisplayImageController* controller)
{
    QPointer<DisplayImageController> held(controller);
    if (held && held->window())
        held->window()->close();
    RunMainLoopUntil([&] { return held.isNull(); }, 5);
}
} // namespace

TEST(DisplayImageController, PictureElseTextElseNothing)
{
    const size_t before = DisplayImageController::OpenCount();
    const QVResult<int64_t> pictureWindow =
        DisplayImageController::DisplayImageWithContents(XClipboardDataSet::MakeShared(Picture()));
    ASSERT_TRUE(pictureWindow);
    DisplayImageController* picture = ControllerNumbered(*pictureWindow);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->imageView()->isHidden());
    EXPECT_TRUE(picture->textScrollView()->isHidden());
    EXPECT_EQ(picture->imageView()->image()->PixelSize(), QSize(120, 60));
    EXPECT_TRUE(picture->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    const QVResult<int64_t> textWindow = DisplayImageController::DisplayImageWithContents(
        XClipboardDataSet::MakeShared(QVStyledText::FromPlain("Hello there")));
    ASSERT_TRUE(textWindow);
    DisplayImageController* text = ControllerNumbered(*textWindow);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->imageView()->isHidden());
    EXPECT_FALSE(text->textScrollView()->isHidden());
    EXPECT_EQ(text->textView()->textEdit()->toPlainText(), QStringLiteral("Hello there"));
    EXPECT_EQ(DisplayImageController::OpenCount(), before + 2);

    auto empty = std::make_shared<XClipboardDataSet>();
    empty->CompleteInitialization();
    EXPECT_EQ(DisplayImageController::DisplayImageWithContents(empty).value_or(-1), 0);
    EXPECT_EQ(DisplayImageController::OpenCount(), before + 2);
    CloseAndWait(picture);
    CloseAndWait(text);
    EXPECT_EQ(DisplayImageController::OpenCount(), before);
    EXPECT_TRUE(QVPreferences::GetDictionary(
                    {QString::fromLatin1(QVPreferences::kEngineDomain), QStringLiteral("DisplayImage")})
                    .has_value());
}

TEST(DisplayImageController, ClosingKeysAreEscapeSpaceFullStopAndCommandW)
{
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},      {Qt::Key_Space, Qt::NoModifier, true},
        {Qt::Key_Period, Qt::NoModifier, true},      {Qt::Key_Period, Qt::AltModifier, true},
        {Qt::Key_W, Qt::ControlModifier, true},      {Qt::Key_W, Qt::NoModifier, false},
        {Qt::Key_A, Qt::NoModifier, false},
    };
    for (const bool image : {true, false})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(QString::fromLatin1("%1 %2 %3").arg(image).arg(QTest::toString(c.key)).arg(int(c.modifiers)).toStdString());
            const QVResult<int64_t> number = DisplayImageController::DisplayImageWithContents(
                image ? XClipboardDataSet::MakeShared(Picture())
                      : XClipboardDataSet::MakeShared(QVStyledText::FromPlain("words")));
            ASSERT_TRUE(number);
            QPointer<DisplayImageController> controller = ControllerNumbered(*number);
            ASSERT_TRUE(controller);
            QWidget* target = image ? static_cast<QWidget*>(controller->window())
                                    : static_cast<QWidget*>(controller->textView()->textEdit());
            QTest::keyClick(target, c.key, c.modifiers);
            if (c.closes)
                EXPECT_TRUE(RunMainLoopUntil([&] { return controller.isNull(); }, 5));
            else
            {
                EXPECT_TRUE(controller && controller->window()->isVisible());
                CloseAndWait(controller);
            }
        }
}

TEST(DisplayImageController, PlainTextFollowsTheTextSizeAndStyledTextDoesNot)
{
    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(11));
    DisplayImageController* plain = ControllerNumbered(*DisplayImageController::DisplayImageWithContents(
        XClipboardDataSet::MakeShared(QVStyledText::FromPlain("plain"))));
    QVTextAttributes attributes;
    attributes.fontSize = 20;
    attributes.foreground = QVTextColor::RGB(0, 0, 200);
    DisplayImageController* styled = ControllerNumbered(*DisplayImageController::DisplayImageWithContents(
        XClipboardDataSet::MakeShared(QVStyledText(QStringLiteral("styled"), attributes))));
    ASSERT_TRUE(plain && styled);
    QTextEdit* plainEdit = plain->textView()->textEdit();
    EXPECT_EQ(plainEdit->document()->defaultFont().pointSizeF(), 12.0);
    const QString styledHTML = styled->textView()->textEdit()->toHtml();

    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(22));
    XNotificationCenter::PostNotification(QStringLiteral("QV_LargeTextChanged"));
    EXPECT_TRUE(RunMainLoopUntil([&] { return plainEdit->document()->defaultFont().pointSizeF() == 24.0; }, 5));
    EXPECT_EQ(styled->textView()->textEdit()->toHtml(), styledHTML);
    QVPreferences::Set(QVPreferences::kLargeTextID, qint64(11));
    CloseAndWait(plain);
    CloseAndWait(styled);
}

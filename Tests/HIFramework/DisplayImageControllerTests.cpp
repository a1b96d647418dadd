// The Display Image window: the picture at its size, else the text, else nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include "HIFramework/DisplayImageController.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Images/QVImage.h"

namespace
{
QWidget* WindowNumbered(int64_t number)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && int64_t(widget->winId()) == number)
            return widget;
    return nullptr;
}
} // namespace

TEST(DisplayImageController, PictureElseTextElseNothing)
{
    const size_t before = DisplayImageController::OpenCount();
    const QVImage picture = *QVImage::FromBGRA(120, 60, QByteArray(120 * 60 * 4, char(0x55)));
    const QVResult<int64_t> pictureWindow =
        DisplayImageController::DisplayImageWithContents(XClipboardDataSet::MakeShared(picture));
    ASSERT_TRUE(pictureWindow);
    QWidget* window = WindowNumbered(*pictureWindow);
    ASSERT_NE(window, nullptr);
    const QList<QLabel*> labels = window->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->pixmap().size(), QSize(120, 60));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));

    const QVResult<int64_t> textWindow =
        DisplayImageController::DisplayImageWithContents(XClipboardDataSet::MakeShared(QVStyledText::FromPlain("Hello there")));
    ASSERT_TRUE(textWindow);
    ASSERT_NE(WindowNumbered(*textWindow), nullptr);
    const QList<QLabel*> texts = WindowNumbered(*textWindow)->findChildren<QLabel*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.front()->text().contains("Hello there"));
    EXPECT_EQ(DisplayImageController::OpenCount(), before + 2);

    auto empty = std::make_shared<XClipboardDataSet>();
    empty->CompleteInitialization();
    EXPECT_EQ(DisplayImageController::DisplayImageWithContents(empty).value_or(-1), 0);
    EXPECT_EQ(DisplayImageController::OpenCount(), before + 2);
    window->close();
    WindowNumbered(*textWindow)->close();
    QApplication::processEvents();
    EXPECT_EQ(DisplayImageController::OpenCount(), before);
}

// Screenshots of the file button, plain and with a file hovering over it, and of the icon well,
// focused and not, kept for CI beside the other screens; the drawing rules are probed: the green
// plus and its frame, and the well's 3-point focus frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "Defines/QVFileTypes.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/Files/FileReferenceButton.h"
#include "EditorFields/Files/FileReferenceButtonController.h"
#include "EditorFields/Icons/IconChooserImageView.h"
#include "HIFramework/QVWindow.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "QVBuiltPaths.h"

namespace FileIconScreensTest
{
QString ScreensFolder()
{
    const QString folder = qEnvironmentVariable("QV_SCREENS_DIR", QString::fromUtf8(QV_SCREENS_DIR));
    QDir().mkpath(folder);
    return folder;
}

class AnyFileOwner : public FileReferenceButtonDelegate
{
public:
    void fileReferenceButtonSetPath(FileReferenceButtonController*, const QString&) override {}
    bool fileReferenceButtonCanChooseDirectory(FileReferenceButtonController*) override { return true; }
    bool fileReferenceButtonShouldShowFilename(FileReferenceButtonController*, const QString&) override
    {
        return true;
    }
};

bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 40;
}

TEST(FileIconScreens, TheFileButtonPlainAndHighlighted)
{
    QVWindow window(QRectF(100, 100, 340, 60));
    auto* field = new ActionOnChangeTextField(QRectF(10, 18, 250, 24));
    field->setCompletionFieldKind(Completions::kFieldKindPath);
    field->setStringValue(QStringLiteral("~/Documents/report.txt"));
    auto* button = new FileReferenceButton(QRectF(270, 12, 60, 36));
    button->setTitle(QStringLiteral("Choose"));
    button->awakeFromNib();
    window.contentView()->addSubview(field);
    window.contentView()->addSubview(button);
    AnyFileOwner owner;
    FileReferenceButtonController controller(&owner, field, button);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    const QImage plain = window.grab().toImage();
    EXPECT_TRUE(plain.save(ScreensFolder() + "/FileButtonPlain.png"));

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QDir::homePath())});
    QDragEnterEvent enter(button->rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &enter);
    ASSERT_TRUE(button->highlighted());
    EXPECT_EQ(button->displayedTitle(), QString::fromUtf8("\u271A"));
    const QImage lit = button->grab().toImage();
    EXPECT_TRUE(window.grab().toImage().save(ScreensFolder() + "/FileButtonHighlighted.png"));
    // The plus fills the button's centre in the fill colour; the frame runs 7 points in from the
    // left edge, halfway down.
    const QPoint centre = button->rect().center();
    EXPECT_TRUE(Near(lit.pixelColor(centre), NamedColors::frbFill().Resolve()))
        << lit.pixelColor(centre).name().toStdString();
    const QColor frame = lit.pixelColor(7, centre.y());
    EXPECT_TRUE(Near(frame, NamedColors::frbStroke().Resolve())) << frame.name().toStdString();
    EXPECT_FALSE(Near(plain.pixelColor(button->geometry().center()), NamedColors::frbFill().Resolve()));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_EQ(button->title(), QStringLiteral("Choose"));
}

TEST(FileIconScreens, TheIconWellFocusedAndNot)
{
    QVWindow window(QRectF(100, 100, 200, 100));
    auto* well = new IconChooserImageView(QRectF(20, 18, 64, 64));
    auto* other = new IconChooserImageView(QRectF(110, 18, 64, 64));
    well->setIcon(XIcon::PlainTextIcon(), true);
    window.contentView()->addSubview(well);
    window.contentView()->addSubview(other);
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    ASSERT_TRUE(window.makeFirstResponder(other));
    const QImage unfocused = well->grab().toImage();
    EXPECT_TRUE(window.grab().toImage().save(ScreensFolder() + "/IconWellUnfocused.png"));
    ASSERT_TRUE(window.makeFirstResponder(well));
    const QImage focused = well->grab().toImage();
    EXPECT_TRUE(window.grab().toImage().save(ScreensFolder() + "/IconWellFocused.png"));

    // Two points in from the edge: the focus frame when focused, the background when not; four
    // points in, the background either way.
    const QColor selected = NamedColors::editorBoxFrameSelected().Resolve();
    const QColor background = NamedColors::editorBoxBackgroundForImage().Resolve();
    EXPECT_TRUE(Near(focused.pixelColor(2, 32), selected)) << focused.pixelColor(2, 32).name().toStdString();
    EXPECT_TRUE(Near(unfocused.pixelColor(2, 32), background))
        << unfocused.pixelColor(2, 32).name().toStdString();
    EXPECT_TRUE(Near(focused.pixelColor(3, 32), background));
    // The edge itself is the frame colour in both.
    EXPECT_TRUE(Near(focused.pixelColor(0, 32), NamedColors::editorBoxFrame().Resolve()));
    EXPECT_TRUE(Near(unfocused.pixelColor(0, 32), NamedColors::editorBoxFrame().Resolve()));
}
} // namespace FileIconScreensTest

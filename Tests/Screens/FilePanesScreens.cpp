// The file panes built from their layouts: the Write File pane for each kind of source with the
// formats it leads to, the two attribute panes with their menus and value pop-ups, the split
// path with its results; and the error colour of a variable name that cannot be used, as drawn.
#include <memory>

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QTest>

#include "../ActionEditors/ActionPaneTest.h"
#include "ScreenRegistry.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
class FilePaneScreenKeeper : public QObject
{
public:
    std::unique_ptr<ActionPaneTestOwner> owner;
    std::unique_ptr<ActionEditorPane> pane;
};

struct FilePaneScreenBuilt
{
    std::unique_ptr<QVWindow> window;
    ActionEditorPane* pane = nullptr;
};

FilePaneScreenBuilt FilePaneScreenOf(const QVariantMap& plist, const QString& title)
{
    auto keeper = std::make_unique<FilePaneScreenKeeper>();
    keeper->owner = std::make_unique<ActionPaneTestOwner>(HBaseAction::CreateFromPropertyList(plist));
    ActionPaneUnderTest built = BuildActionPane(*keeper->owner);
    if (!built.pane)
        return {};
    built.window->setWindowTitle(title);
    FilePaneScreenBuilt result{std::move(built.window), built.pane.get()};
    keeper->pane = std::move(built.pane);
    keeper.release()->setParent(result.window.get());
    return result;
}

QVariantMap WriteFileScreenAction(const char* source, const char* format, bool append, const char* path)
{
    return {{u"MacroActionType"_qs, u"WriteFile"_qs}, {u"ActionUID"_qs, qint64(9301)},
            {u"Source"_qs, QString::fromLatin1(source)}, {u"Text"_qs, u"Dear Sam,\nthe invoice is attached."_qs},
            {u"Variable"_qs, u"Letter"_qs}, {u"Destination"_qs, QString::fromLatin1(path)},
            {u"Format"_qs, QString::fromLatin1(format)}, {u"Format2"_qs, QString::fromLatin1(format)},
            {u"Encoding"_qs, u"UTF8"_qs}, {u"Append"_qs, append}};
}

std::unique_ptr<QWidget> FilePaneScreen(const QVariantMap& plist, const QString& title)
{
    return std::move(FilePaneScreenOf(plist, title).window);
}
} // namespace

QV_REGISTER_SCREEN(ActionPaneWriteFileText, "ActionPaneWriteFileText")
{
    return FilePaneScreen(WriteFileScreenAction("Text", "PlainText", false, "~/Desktop/letter.txt"), u"Write File"_qs);
}
QV_REGISTER_SCREEN(ActionPaneWriteFileStyledText, "ActionPaneWriteFileStyledText")
{
    return FilePaneScreen(WriteFileScreenAction("StyledText", "RTF", false, "~/Desktop/letter.rtf"), u"Write File"_qs);
}
QV_REGISTER_SCREEN(ActionPaneWriteFileClipboardImage, "ActionPaneWriteFileClipboardImage")
{
    return FilePaneScreen(WriteFileScreenAction("Clipboard", "PNG", false, "~/Desktop/shot.png"), u"Write File"_qs);
}
QV_REGISTER_SCREEN(ActionPaneWriteFileAppendVariable, "ActionPaneWriteFileAppendVariable")
{
    return FilePaneScreen(WriteFileScreenAction("Variable", "PlainText", true, "~/Desktop/log.txt"), u"Write File"_qs);
}
QV_REGISTER_SCREEN(ActionPaneWriteFileNamedClipboard, "ActionPaneWriteFileNamedClipboard")
{
    return FilePaneScreen(WriteFileScreenAction("NamedClipboard", "HTML", false, "~/Desktop/page.html"), u"Write File"_qs);
}
QV_REGISTER_SCREEN(ActionPaneGetFileAttribute, "ActionPaneGetFileAttribute")
{
    return FilePaneScreen({{u"MacroActionType"_qs, u"GetFileAttribute"_qs}, {u"ActionUID"_qs, qint64(9302)},
                           {u"Attribute"_qs, u"ModificationDate"_qs}, {u"Path"_qs, u"~/Desktop/report.txt"_qs},
                           {u"Variable"_qs, u"Modified"_qs}},
                          u"Get File Attribute"_qs);
}
QV_REGISTER_SCREEN(ActionPaneSetFileAttributeTokens, "ActionPaneSetFileAttributeTokens")
{
    return FilePaneScreen({{u"MacroActionType"_qs, u"SetFileAttribute"_qs}, {u"ActionUID"_qs, qint64(9303)},
                           {u"Attribute"_qs, u"Comment"_qs}, {u"Path"_qs, u"~/Desktop/report.txt"_qs},
                           {u"Text"_qs, u"Checked on %ICUDateTime%yyyy-MM-dd%"_qs}},
                          u"Set File Attribute"_qs);
}
QV_REGISTER_SCREEN(ActionPaneSetFileAttributeCalculation, "ActionPaneSetFileAttributeCalculation")
{
    return FilePaneScreen({{u"MacroActionType"_qs, u"SetFileAttribute"_qs}, {u"ActionUID"_qs, qint64(9304)},
                           {u"Attribute"_qs, u"PosixPermissions"_qs}, {u"Path"_qs, u"~/Desktop/run.sh"_qs},
                           {u"Text"_qs, u"0o755"_qs}},
                          u"Set File Attribute"_qs);
}
QV_REGISTER_SCREEN(ActionPaneSplitPath, "ActionPaneSplitPath")
{
    return FilePaneScreen({{u"MacroActionType"_qs, u"SplitPath"_qs}, {u"ActionUID"_qs, qint64(9305)},
                           {u"Path"_qs, u"/tmp/report.final.txt"_qs}, {u"Parent"_qs, u"Folder"_qs},
                           {u"FileName"_qs, u"Name"_qs}, {u"BaseName"_qs, u"Base"_qs}, {u"Extension"_qs, u"Ext"_qs}},
                          u"Split Path"_qs);
}
QV_REGISTER_SCREEN(ActionPaneFileOperation, "ActionPaneFileOperation")
{
    return FilePaneScreen({{u"MacroActionType"_qs, u"File"_qs}, {u"ActionUID"_qs, qint64(9306)},
                           {u"Operation"_qs, u"Move"_qs}, {u"Source"_qs, u"~/Desktop/report.txt"_qs},
                           {u"Destination"_qs, u"~/Documents"_qs}},
                          u"File"_qs);
}

TEST(FilePaneScreens, AVariableNameThatCannotBeUsedIsDrawnInTheErrorColour)
{
    FilePaneScreenBuilt built = FilePaneScreenOf(WriteFileScreenAction("Variable", "PlainText", false, "/tmp/x.txt"),
                                                 u"Write File"_qs);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* variable = qobject_cast<QVTextField*>(built.pane->property("variable").value<QObject*>());
    ASSERT_NE(variable, nullptr);
    const auto drawnInColour = [&](const QColor& colour) {
        const QImage image = built.window->grab().toImage();
        int matching = 0;
        for (int x = 2; x < int(variable->width()) - 2; ++x)
            for (int y = 2; y < int(variable->height()) - 2; ++y)
            {
                const QColor pixel = TestSupport::PixelAt(image, built.window.get(), variable, QPointF(x, y));
                matching += std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
                            std::abs(pixel.blue() - colour.blue()) < 40;
            }
        return matching;
    };
    const QColor error = NamedColors::textError().Resolve();
    const int before = drawnInColour(error);
    QLineEdit* edit = variable->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, u"9 lives"_qs);
    EXPECT_GT(drawnInColour(error), before + 10) << "the text is drawn in the error colour";
}

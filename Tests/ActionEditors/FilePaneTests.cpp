// The file panes driven as a user drives them: the write pane's format following its source,
// append flag and path (a format it forced coming back, extensions changed only where they are
// plain, Shift or Alt keeping them); the file-operation pane showing the rows each operation
// uses, with the destination's placeholder; the attribute menus in their order with the value
// field completing as the attribute reads it; the split results; the open pane's warning; a
// variable field that refuses a bad name; a dropped local file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAccessible>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QUrl>

#include "ActionEditors/Files/AFileEditor.h"
#include "ActionEditors/Files/AGetFileAttributeEditor.h"
#include "ActionEditors/Files/AOpen1FileEditor.h"
#include "ActionEditors/Files/AOpenFinderSelectionEditor.h"
#include "ActionEditors/Files/ASetFileAttributeEditor.h"
#include "ActionEditors/Files/ASetFileIconEditor.h"
#include "ActionEditors/Files/ASplitPathEditor.h"
#include "ActionEditors/Files/AWriteFileEditor.h"
#include "ActionPaneTest.h"
#include "Actions/Files/AFile.h"
#include "Actions/Files/AOpen1File.h"
#include "Actions/Files/AOpenFinderSelection.h"
#include "Actions/Files/ASetFileAttribute.h"
#include "Actions/Files/AWriteFile.h"
#include "Actions/Images/ASetFileIcon.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/Files/FileReferenceButton.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVTextView.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace
{
template <class T = QObject>
T* FilePaneOutlet(ActionEditorPane& pane, const char* name)
{
    return qobject_cast<T*>(pane.property(name).value<QObject*>());
}

::testing::AssertionResult FilePaneChoose(QVPopUpButton* popUp, const QString& title,
                                          Qt::KeyboardModifiers held = Qt::NoModifier)
{
    if (!popUp)
        return ::testing::AssertionFailure() << "no pop-up";
    TestSupport::MenuDriver driver(popUp->menu());
    popUp->performClick(nullptr);
    if (!RunMainLoopUntil([&] { return popUp->menu()->isVisible(); }, 5))
        return ::testing::AssertionFailure() << "the menu did not open";
    if (held == Qt::NoModifier)
        return driver.Choose(title);
    // A click on the item with the keys held.
    for (QAction* action : popUp->menu()->actions())
        if (QVMenuItem::TitleWithoutMnemonics(action->text()) == title)
        {
            const QRect rect = popUp->menu()->actionGeometry(action);
            QTest::mouseMove(popUp->menu(), rect.center());
            QTest::mouseClick(popUp->menu(), Qt::LeftButton, held, rect.center());
            if (!RunMainLoopUntil([&] { return !popUp->menu()->isVisible(); }, 5))
                return ::testing::AssertionFailure() << "the menu stayed open";
            return ::testing::AssertionSuccess();
        }
    return ::testing::AssertionFailure() << "no item " << title.toStdString();
}

std::unique_ptr<HBaseAction> FilePaneAction(const QVariantMap& plist)
{
    return HBaseAction::CreateFromPropertyList(plist);
}

void FilePaneType(QVTextField* field, const QString& text)
{
    QLineEdit* edit = field->lineEdit();
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// A Write File action over the given settings, its pane open.
struct WritePane
{
    explicit WritePane(const QVariantMap& settings)
        : owner([&] {
              QVariantMap plist{{u"MacroActionType"_qs, u"WriteFile"_qs}, {u"ActionUID"_qs, qint64(9201)},
                                {u"Text"_qs, u"hello"_qs}, {u"Encoding"_qs, u"UTF8"_qs}, {u"Append"_qs, false}};
              for (auto it = settings.begin(); it != settings.end(); ++it)
                  plist.insert(it.key(), it.value());
              if (plist.contains(u"Format"_qs))
                  plist.insert(u"Format2"_qs, plist.value(u"Format"_qs));
              return FilePaneAction(plist);
          }())
    {
        built = BuildActionPane(owner);
        if (built.pane)
            TestSupport::ActivateForTest(built.window.get());
    }
    AWriteFile& action() const { return static_cast<AWriteFile&>(*owner.mAction); }
    QVPopUpButton* source() const { return FilePaneOutlet<QVPopUpButton>(*built.pane, "sourceMenu"); }
    QVPopUpButton* format() const { return FilePaneOutlet<QVPopUpButton>(*built.pane, "formatMenu"); }
    QVTextField* destination() const { return FilePaneOutlet<QVTextField>(*built.pane, "destination"); }

    ActionPaneTestOwner owner;
    ActionPaneUnderTest built;
};
} // namespace

TEST(WriteFilePane, TheFormatFollowsTheSourceAndTheAppendFlag)
{
    const struct
    {
        const char* name;
        const char* source;
        const char* format;
        const char* path;
        const char* chosen;
        WriteFileFormatType expected;
        const char* expectedPath;
    } cases[] = {
        {"appending forces plain text", "Clipboard", "RTF", "/tmp/x.rtf", "Append System Clipboard",
         kWriteFileFormatPlainText, "/tmp/x.txt"},
        {"a text source cannot write an image", "Clipboard", "PNG", "/tmp/x.png", "Write Text", kWriteFileFormatPlainText,
         "/tmp/x.txt"},
        {"styled text asks for RTF", "Clipboard", "PlainText", "/tmp/x.txt", "Write Styled Text", kWriteFileFormatRTF,
         "/tmp/x.rtf"},
        {"appended styled text stays plain", "Clipboard", "PlainText", "/tmp/x.txt", "Append Styled Text",
         kWriteFileFormatPlainText, "/tmp/x.txt"},
        {"a name without extension is kept", "Clipboard", "RTF", "/tmp/notes", "Append System Clipboard",
         kWriteFileFormatPlainText, "/tmp/notes"},
        {"an extension with other characters is kept", "Clipboard", "RTF", "/tmp/a.tar-gz",
         "Append System Clipboard", kWriteFileFormatPlainText, "/tmp/a.tar-gz"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WritePane pane({{u"Source"_qs, QString::fromLatin1(c.source)},
                        {u"Format"_qs, QString::fromLatin1(c.format)},
                        {u"Destination"_qs, QString::fromLatin1(c.path)}});
        ASSERT_TRUE(pane.built.pane);
        pane.owner.commits.clear();
        ASSERT_TRUE(FilePaneChoose(pane.source(), QString::fromLatin1(c.chosen)));
        EXPECT_EQ(pane.owner.commits, QStringList{u"Action Change"_qs});
        EXPECT_EQ(pane.action().GetFormat(), c.expected);
        EXPECT_EQ(pane.action().GetDestination().toStdString(), c.expectedPath);
        EXPECT_EQ(pane.destination()->stringValue().toStdString(), c.expectedPath);
        EXPECT_EQ(pane.format()->selectedTag(), c.expected + 1);
        // The encoding is offered for plain text only.
        EXPECT_EQ(FilePaneOutlet<QVView>(*pane.built.pane, "encodingMenu")->isHidden(),
                  c.expected != kWriteFileFormatPlainText);
    }
}

TEST(WriteFilePane, AFormatTheSourceForcedComesBackWithAReplacingClipboard)
{
    WritePane pane({{u"Source"_qs, u"Clipboard"_qs}, {u"Format"_qs, u"RTF"_qs}, {u"Destination"_qs, u"/tmp/x.rtf"_qs}});
    ASSERT_TRUE(pane.built.pane);
    ASSERT_TRUE(FilePaneChoose(pane.source(), u"Append System Clipboard"_qs));
    EXPECT_EQ(pane.action().GetFormat(), kWriteFileFormatPlainText);
    EXPECT_TRUE(pane.action().GetAppend());
    // While appending, only plain text may be chosen.
    for (QVMenuItem* item : pane.format()->menu()->items())
        EXPECT_EQ(item->isEnabled(), item->tag() == kWriteFileFormatPlainText + 1) << item->title().toStdString();
    ASSERT_TRUE(FilePaneChoose(pane.source(), u"Write System Clipboard"_qs));
    EXPECT_EQ(pane.action().GetFormat(), kWriteFileFormatRTF);
    EXPECT_FALSE(pane.action().GetAppend());
    EXPECT_EQ(pane.action().GetDestination(), u"/tmp/x.rtf"_qs);

    // An encoding the user chose makes plain text theirs: a later clipboard source brings nothing
    // back.
    ASSERT_TRUE(FilePaneChoose(pane.source(), u"Append System Clipboard"_qs));
    ASSERT_TRUE(FilePaneChoose(FilePaneOutlet<QVPopUpButton>(*pane.built.pane, "encodingMenu"), u"UTF-16"_qs));
    ASSERT_TRUE(FilePaneChoose(pane.source(), u"Write System Clipboard"_qs));
    EXPECT_EQ(pane.action().GetFormat(), kWriteFileFormatPlainText);
}

TEST(WriteFilePane, AFormatChosenChangesAPlainExtensionUnlessShiftOrAltIsHeld)
{
    const struct
    {
        const char* path;
        Qt::KeyboardModifiers held;
        const char* expected;
    } cases[] = {
        {"/tmp/x.txt", Qt::NoModifier, "/tmp/x.rtf"},
        {"/tmp/X.RTF", Qt::NoModifier, "/tmp/X.RTF"},
        {"/tmp/x.txt", Qt::ShiftModifier, "/tmp/x.txt"},
        {"/tmp/x.txt", Qt::AltModifier, "/tmp/x.txt"},
        {"/tmp/notes", Qt::NoModifier, "/tmp/notes"},
        {"/tmp/a.tar-gz", Qt::NoModifier, "/tmp/a.tar-gz"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        SCOPED_TRACE(int(c.held));
        WritePane pane({{u"Source"_qs, u"Clipboard"_qs}, {u"Format"_qs, u"PlainText"_qs},
                        {u"Destination"_qs, QString::fromLatin1(c.path)}});
        ASSERT_TRUE(pane.built.pane);
        ASSERT_TRUE(FilePaneChoose(pane.format(), u"RTF"_qs, c.held));
        EXPECT_EQ(pane.action().GetFormat(), kWriteFileFormatRTF);
        EXPECT_EQ(pane.action().GetDestination().toStdString(), c.expected);
    }
}

TEST(WriteFilePane, APathTypedChoosesTheFormatItsExtensionNames)
{
    const struct
    {
        const char* source;
        const char* path;
        WriteFileFormatType expected;
    } cases[] = {
        {"Clipboard", "/tmp/PHOTO.JPEG", kWriteFileFormatJPEG},
        {"Text", "/tmp/PHOTO.JPEG", kWriteFileFormatPlainText},
        {"Clipboard", "/tmp/page.rtf", kWriteFileFormatRTF},
        {"Variable", "/tmp/shot.tiff", kWriteFileFormatPlainText},
        {"Clipboard", "/tmp/notes.md", kWriteFileFormatPlainText},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        WritePane pane({{u"Source"_qs, QString::fromLatin1(c.source)}, {u"Format"_qs, u"PlainText"_qs},
                        {u"Destination"_qs, u""_qs}});
        ASSERT_TRUE(pane.built.pane);
        pane.owner.commits.clear();
        FilePaneType(pane.destination(), QString::fromLatin1(c.path));
        EXPECT_EQ(pane.action().GetDestination().toStdString(), c.path);
        EXPECT_EQ(pane.action().GetFormat(), c.expected);
        EXPECT_EQ(pane.format()->selectedTag(), c.expected + 1);
    }
}

TEST(WriteFilePane, TheTextAndVariableRowsFollowTheSourceAndABadVariableIsNotStored)
{
    WritePane pane({{u"Source"_qs, u"Clipboard"_qs}, {u"Format"_qs, u"PlainText"_qs}, {u"Destination"_qs, u"/tmp/x.txt"_qs}});
    ASSERT_TRUE(pane.built.pane);
    auto* text = FilePaneOutlet<QVView>(*pane.built.pane, "textContainer");
    auto* variableView = FilePaneOutlet<QVView>(*pane.built.pane, "variableView");
    EXPECT_TRUE(text->isHidden());
    EXPECT_TRUE(variableView->isHidden());
    ASSERT_TRUE(FilePaneChoose(pane.source(), u"Write Text"_qs));
    EXPECT_FALSE(text->isHidden());
    auto* view = FilePaneOutlet<ActionOnChangeTextView>(*pane.built.pane, "text");
    view->textEdit()->setFocus();
    pane.owner.commits.clear();
    QTest::keyClicks(view->textEdit(), u"hi"_qs);
    EXPECT_EQ(pane.action().GetText().GetString(), u"hi"_qs);
    EXPECT_FALSE(pane.owner.commits.isEmpty());
    EXPECT_FALSE(pane.action().GetText().IsStyled());
    // Styled text keeps its words and is stored styled.
    ASSERT_TRUE(FilePaneChoose(pane.source(), u"Write Styled Text"_qs));
    EXPECT_TRUE(pane.action().GetText().IsStyled());
    EXPECT_EQ(pane.action().GetText().GetString(), u"hi"_qs);
    ASSERT_TRUE(FilePaneChoose(pane.source(), u"Write Variable"_qs));
    EXPECT_TRUE(text->isHidden());
    EXPECT_FALSE(variableView->isHidden());

    auto* variable = FilePaneOutlet<QVTextField>(*pane.built.pane, "variable");
    pane.owner.commits.clear();
    FilePaneType(variable, u"Result"_qs);
    EXPECT_EQ(pane.action().GetVariable(), u"Result"_qs);
    const int goodCommits = int(pane.owner.commits.size());
    EXPECT_GT(goodCommits, 0);
    FilePaneType(variable, u"1 bad"_qs);
    EXPECT_EQ(pane.action().GetVariable(), u"Result"_qs) << "a name that is not usable never reaches the model";
    EXPECT_EQ(variable->textColor(), std::optional<QColor>(NamedColors::textError().Resolve()));
}

TEST(FileOperationPane, EachOperationShowsItsRowsAndPlaceholder)
{
    ActionPaneTestOwner owner(FilePaneAction(
        {{u"MacroActionType"_qs, u"File"_qs}, {u"ActionUID"_qs, qint64(9202)}, {u"Operation"_qs, u"RecursiveDelete"_qs},
         {u"Source"_qs, u"/tmp/folder"_qs}, {u"Destination"_qs, u""_qs}}));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* pane = static_cast<AFileEditor*>(built.pane.get());
    auto* warning = FilePaneOutlet<QVView>(*pane, "warningView");
    auto* output = FilePaneOutlet<QVView>(*pane, "outputPathView");
    auto* destination = FilePaneOutlet<QVView>(*pane, "destinationView");
    auto* operation = FilePaneOutlet<QVPopUpButton>(*pane, "operation");
    EXPECT_FALSE(warning->isHidden());
    EXPECT_TRUE(output->isHidden());
    EXPECT_TRUE(destination->isHidden());

    // Straight from the warning to the output path: the warning is gone before the output path
    // starts to slide in, so the two never share the pane.
    struct ShowOrder : QObject
    {
        QStringList seen;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Hide || event->type() == QEvent::Show)
                seen << watched->objectName() + (event->type() == QEvent::Hide ? u" hidden"_qs : u" shown"_qs);
            return false;
        }
    } order;
    warning->setObjectName(u"warning"_qs);
    output->setObjectName(u"output"_qs);
    warning->installEventFilter(&order);
    output->installEventFilter(&order);
    ASSERT_TRUE(FilePaneChoose(operation, u"Create Unique"_qs));
    warning->removeEventFilter(&order);
    output->removeEventFilter(&order);
    ASSERT_FALSE(order.seen.isEmpty());
    EXPECT_EQ(order.seen.first(), u"warning hidden"_qs) << order.seen.join(u", "_qs).toStdString();
    EXPECT_FALSE(output->isHidden());
    EXPECT_TRUE(destination->isHidden());
    EXPECT_EQ(static_cast<AFile*>(owner.mAction.get())->GetOperation(), kFileOperationCreateUnique);

    const struct
    {
        const char* title;
        const char* placeholder;
        bool destinationShown;
    } cases[] = {
        {"Move into Folder", "destination parent folder", true},
        {"Rename", "destination file name", true},
        {"Copy", "destination file name, parent folder, or full path", true},
        {"Move to Trash", "destination file name, parent folder, or full path", false},
    };
    auto* field = FilePaneOutlet<QVTextField>(*pane, "destination");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        owner.commits.clear();
        ASSERT_TRUE(FilePaneChoose(operation, QString::fromLatin1(c.title)));
        EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
        EXPECT_EQ(field->placeholderString().toStdString(), c.placeholder);
        EXPECT_EQ(destination->isHidden(), !c.destinationShown);
        EXPECT_TRUE(warning->isHidden());
        EXPECT_TRUE(output->isHidden());
    }
}

TEST(FileOperationPane, TheViewsRightOfTheOperationFollowItsWidth)
{
    ActionPaneTestOwner owner(FilePaneAction(
        {{u"MacroActionType"_qs, u"File"_qs}, {u"ActionUID"_qs, qint64(9203)}, {u"Operation"_qs, u"Copy"_qs},
         {u"Source"_qs, u"/tmp/a"_qs}, {u"Destination"_qs, u"/tmp/b"_qs}}));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* operation = FilePaneOutlet<QVPopUpButton>(*built.pane, "operation");
    auto* label = FilePaneOutlet<QVView>(*built.pane, "moveLeft1");
    auto* source = FilePaneOutlet<QVView>(*built.pane, "resizeLeft1");
    const double gap = label->frame().left() - operation->frame().right();
    const double sourceRight = source->frame().right();
    ASSERT_TRUE(FilePaneChoose(operation, u"Recursively Delete"_qs));
    EXPECT_NEAR(label->frame().left() - operation->frame().right(), gap, 1);
    EXPECT_NEAR(source->frame().right(), sourceRight, 0.01) << "a resized view keeps its right edge";
    EXPECT_NEAR(source->frame().left() - label->frame().right(), 4, 1);
}

TEST(FileAttributePanes, TheMenusListTheirTypesInOrderTaggedWithTheType)
{
    const std::vector<const char*> get = {
        "FileType", "FileSize", "CreationDate", "ModificationDate", "AddedDate", "LastUsedDate", "DownloadedDate",
        "WhereFrom", "OwnerName", "OwnerID", "GroupName", "GroupID", "PosixPermissions", "ExtensionHidden",
        "Invisible", "HFSCreatorCode", "HFSTypeCode", "ContentType", "ContentKind", "Tags", "Comment", "Parent",
        "Name", "BaseName", "Extension", "DisplayName"};
    const std::vector<const char*> set = {"CreationDate", "ModificationDate", "GroupName", "GroupID", "PosixPermissions",
                                          "ExtensionHidden", "Invisible", "HFSCreatorCode", "HFSTypeCode", "Tags",
                                          "TagsAdd", "TagsToggle", "TagsRemove", "Comment"};
    const struct
    {
        const char* type;
        const std::vector<const char*>* names;
    } panes[] = {{"GetFileAttribute", &get}, {"SetFileAttribute", &set}};
    for (const auto& p : panes)
    {
        SCOPED_TRACE(p.type);
        ActionPaneTestOwner owner(FilePaneAction(
            {{u"MacroActionType"_qs, QString::fromLatin1(p.type)}, {u"ActionUID"_qs, qint64(9204)},
             {u"Attribute"_qs, u"Comment"_qs}, {u"Path"_qs, u"/tmp/x"_qs}}));
        ActionPaneUnderTest built = BuildActionPane(owner);
        ASSERT_TRUE(built.pane);
        auto* menu = FilePaneOutlet<QVPopUpButton>(*built.pane, "attributeMenu");
        const QList<QVMenuItem*> items = menu->menu()->items();
        ASSERT_EQ(size_t(items.size()), p.names->size());
        for (size_t i = 0; i < p.names->size(); ++i)
            EXPECT_EQ(kFileAttributeTypeNames[items[qsizetype(i)]->tag()], std::string((*p.names)[i])) << i;
        EXPECT_EQ(menu->selectedTag(), kFileAttributeComment);
    }
}

TEST(FileAttributePanes, TheValueFieldCompletesAsTheAttributeReadsIt)
{
    ActionPaneTestOwner owner(FilePaneAction(
        {{u"MacroActionType"_qs, u"SetFileAttribute"_qs}, {u"ActionUID"_qs, qint64(9205)},
         {u"Attribute"_qs, u"Comment"_qs}, {u"Path"_qs, u"/tmp/x"_qs}, {u"Text"_qs, u"note"_qs}}));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* menu = FilePaneOutlet<QVPopUpButton>(*built.pane, "attributeMenu");
    auto* text = FilePaneOutlet<ActionOnChangeTextField>(*built.pane, "text");
    auto* tokens = FilePaneOutlet<QVView>(*built.pane, "insertTokenPopupMenu");
    auto* variables = FilePaneOutlet<QVView>(*built.pane, "variablePopupMenu");
    auto& action = static_cast<ASetFileAttribute&>(*owner.mAction);
    EXPECT_EQ(text->completionFieldKind(), Completions::kFieldKindToken);
    EXPECT_FALSE(tokens->isHidden());
    EXPECT_TRUE(variables->isHidden());

    ASSERT_TRUE(FilePaneChoose(menu, menu->menu()->itemWithTag(kFileAttributeHFSTypeCode)->title()));
    EXPECT_EQ(action.GetAttribute(), kFileAttributeHFSTypeCode);
    const struct
    {
        const char* value;
        Completions::FieldKind kind;
        bool tokensShown, variablesShown;
    } cases[] = {
        {"TEXT", Completions::kFieldKindNone, false, false},
        {"%Variable%x%", Completions::kFieldKindCalculation, false, true},
        {"", Completions::kFieldKindCalculation, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        owner.commits.clear();
        FilePaneType(text, QString::fromLatin1(c.value));
        EXPECT_FALSE(owner.commits.isEmpty());
        // A cleared field stores an empty value, never a missing one.
        EXPECT_EQ(PlistString(owner.plist().value(u"Text"_qs)), std::optional<QString>(QString::fromLatin1(c.value)));
        EXPECT_EQ(text->completionFieldKind(), c.kind);
        EXPECT_EQ(tokens->isHidden(), !c.tokensShown);
        EXPECT_EQ(variables->isHidden(), !c.variablesShown);
    }
    EXPECT_EQ(ASetFileAttributeEditor::CompletionKind(true, false), Completions::kFieldKindToken);
}

TEST(SplitPathPane, TheResultsShowTheSplitOfThePathAsTyped)
{
    ActionPaneTestOwner owner(FilePaneAction(
        {{u"MacroActionType"_qs, u"SplitPath"_qs}, {u"ActionUID"_qs, qint64(9206)}, {u"Path"_qs, u""_qs},
         {u"Parent"_qs, u"P"_qs}, {u"FileName"_qs, u"F"_qs}, {u"BaseName"_qs, u"B"_qs}, {u"Extension"_qs, u"E"_qs}}));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    const char* results[] = {"parentResult", "fileNameResult", "baseNameResult", "extensionResult"};
    for (const char* result : results)
        EXPECT_EQ(FilePaneOutlet<QVTextView>(*built.pane, result)->string(), QString()) << result;
    FilePaneType(FilePaneOutlet<QVTextField>(*built.pane, "path"), u"/tmp/report.final.txt"_qs);
    const char* expected[] = {"/tmp", "report.final.txt", "report.final", "txt"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FilePaneOutlet<QVTextView>(*built.pane, results[i])->string().toStdString(), expected[i]);
    // The four names are kept together: one typed changes its own alone.
    FilePaneType(FilePaneOutlet<QVTextField>(*built.pane, "baseName"), u"Stem"_qs);
    const QVariantMap plist = owner.plist();
    EXPECT_EQ(PlistString(plist.value(u"BaseName"_qs)), std::optional<QString>(u"Stem"_qs));
    EXPECT_EQ(PlistString(plist.value(u"Parent"_qs)), std::optional<QString>(u"P"_qs));
    // The gear's tilde toggle.
    std::vector<QVMenuItem*> gear = built.pane->actionMenuExtraItemsJustGear(false);
    ASSERT_EQ(gear.size(), 1u);
    EXPECT_EQ(gear[0]->title(), u"Abbreviate Parent With Tilde"_qs);
    gear[0]->trigger();
    EXPECT_EQ(PlistBool(owner.plist().value(u"AbbreviateWithTilde"_qs)), std::optional<bool>(true));
    for (QVMenuItem* item : gear)
        delete item;
}

TEST(OpenFilePane, TheDefaultApplicationWarnsForAProgramUntilAnApplicationIsChosen)
{
    struct WarnedOwner : ActionPaneTestOwner
    {
        using ActionPaneTestOwner::ActionPaneTestOwner;
        void setWarning(const std::optional<QString>& warning) override { shown = warning; }
        std::optional<QString> shown;
    };
    const QString program = TestSupport::TestRoot() + u"/tool"_qs;
    const QString document = TestSupport::TestRoot() + u"/notes.txt"_qs;
    for (const QString& path : {program, document})
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), 0755), 0);
    const struct
    {
        QString path;
        bool warns;
    } cases[] = {
        {program, true}, {u"/usr/share/applications/x.desktop"_qs, true}, {u"/Applications/Files.app"_qs, true},
        {document, false}, {u""_qs, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AOpen1FileEditor::WarningFor(c.path, true).has_value(), c.warns) << c.path.toStdString();
    EXPECT_FALSE(AOpen1FileEditor::WarningFor(program, false));

    WarnedOwner owner(FilePaneAction({{u"MacroActionType"_qs, u"Open1File"_qs},
                                                                 {u"ActionUID"_qs, qint64(9207)},
                                                                 {u"Path"_qs, document},
                                                                 {u"IsDefaultApplication"_qs, true}}));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* pane = static_cast<AOpen1FileEditor*>(built.pane.get());
    pane->parentViewDidInit();
    EXPECT_FALSE(owner.shown);
    FilePaneType(FilePaneOutlet<QVTextField>(*pane, "file"), program);
    ASSERT_TRUE(owner.shown);
    EXPECT_TRUE(owner.shown->contains(u"application.  If you must"_qs)) << "two spaces after the first sentence";
    owner.commits.clear();
    pane->applicationPopupMenuSelectApplication(pane->applicationPopupMenuController(),
                                                XApplicationIdentifier(u"/usr/share/applications/files.desktop"_qs));
    EXPECT_FALSE(owner.shown);
    EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
    EXPECT_FALSE(static_cast<AOpen1File&>(*owner.mAction).IsDefaultApplication());
    pane->applicationPopupMenuSelectFrontApplicationEntry(pane->applicationPopupMenuController());
    EXPECT_TRUE(owner.shown);
    EXPECT_EQ(pane->applicationPopupMenuSelectFrontApplicationName(nullptr), std::optional<QString>(u"Default Application"_qs));
}

TEST(OpenFilePane, TheSelectionPaneStoresTheApplicationChosenOrTheDefault)
{
    ActionPaneTestOwner owner(FilePaneAction(
        {{u"MacroActionType"_qs, u"OpenFinderSelection"_qs}, {u"ActionUID"_qs, qint64(9208)}}));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* pane = static_cast<AOpenFinderSelectionEditor*>(built.pane.get());
    auto& action = static_cast<AOpenFinderSelection&>(*owner.mAction);
    pane->applicationPopupMenuSelectApplication(pane->applicationPopupMenuController(),
                                                XApplicationIdentifier(u"/usr/share/applications/files.desktop"_qs));
    EXPECT_EQ(action.GetTarget().GetKind(), kApplicationTargetSpecific);
    EXPECT_TRUE(action.GetTargetApplication().HasValue());
    pane->applicationPopupMenuSelectFrontApplicationEntry(pane->applicationPopupMenuController());
    EXPECT_EQ(action.GetTarget().GetKind(), kApplicationTargetFront);
    EXPECT_EQ(owner.commits, (QStringList{u"Action Change"_qs, u"Action Change"_qs}));
    // Opened again, the pane shows what was stored.
    ActionPaneTestOwner again(owner.mAction->Clone());
    ActionPaneUnderTest reopened = BuildActionPane(again);
    ASSERT_TRUE(reopened.pane);
    EXPECT_EQ(FilePaneOutlet<QVPopUpButton>(*reopened.pane, "applicationPopupMenu")->titleOfSelectedItem(),
              u"Default Application"_qs);
}

TEST(FilePanes, ALocalFileDroppedOnTheChooseButtonIsStoredAndOtherURLsAreRefused)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"AReadFile"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    const QString dropped = TestSupport::TestRoot() + u"/dropped.txt"_qs;
    {
        QFile file(dropped);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    auto* button = FilePaneOutlet<FileReferenceButton>(*built.pane, "sourceButton");
    ASSERT_NE(button, nullptr);
    const auto drop = [&](const QUrl& url) {
        QMimeData data;
        data.setUrls({url});
        const QPoint centre = button->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &enter);
        QDropEvent event(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(button, &event);
        return event.isAccepted();
    };
    const QString before = PlistString(owner.plist().value(u"Source"_qs)).value_or(QString());
    EXPECT_FALSE(drop(QUrl(u"https://example.com/dropped.txt"_qs)));
    EXPECT_EQ(PlistString(owner.plist().value(u"Source"_qs)), std::optional<QString>(before));
    EXPECT_TRUE(owner.commits.isEmpty());
    EXPECT_TRUE(drop(QUrl::fromLocalFile(dropped)));
    EXPECT_EQ(PlistString(owner.plist().value(u"Source"_qs)), std::optional<QString>(dropped));
    EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
}

TEST(FilePanes, EveryFocusableControlIsNamedAndTheKeyboardFillsThePane)
{
    const char* const fixtures[] = {"AFile",      "AReadFile",         "AWriteFile",        "ANewFolder",
                                    "AGetFileAttribute", "ASetFileAttribute", "ASplitPath", "ASetFileIcon", "AOpen1File"};
    std::vector<std::unique_ptr<HBaseAction>> actions;
    for (const char* fixture : fixtures)
        actions.push_back(ActionPaneFixture(QString::fromLatin1(fixture)));
    actions.push_back(FilePaneAction({{u"MacroActionType"_qs, u"OpenFinderSelection"_qs}, {u"ActionUID"_qs, qint64(9209)}}));
    for (std::unique_ptr<HBaseAction>& action : actions)
    {
        ASSERT_TRUE(action);
        SCOPED_TRACE(PlistString(action->CopyToPropertyList().value(u"MacroActionType"_qs)).value_or(QString()).toStdString());
        ActionPaneTestOwner owner(std::move(action));
        ActionPaneUnderTest built = BuildActionPane(owner);
        ASSERT_TRUE(built.pane);
        ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
        QStringList unnamed;
        for (QWidget* widget : built.window->findChildren<QWidget*>())
        {
            if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(built.window.get()))
                continue;
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
            if (!accessible || accessible->text(QAccessible::Name).isEmpty())
                unnamed << QString::fromLatin1(widget->metaObject()->className());
        }
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u' ').toStdString();
        EXPECT_NE(built.pane->detailDisclosedFirstResponder(), nullptr) << "the pane gives the keyboard somewhere";
    }

    // Split Path from the keyboard alone: the path field has the keys when the pane opens, Tab
    // moves on to the first variable.
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASplitPath"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* first = qobject_cast<QVTextField*>(built.pane->detailDisclosedFirstResponder());
    ASSERT_NE(first, nullptr);
    built.window->makeFirstResponder(first);
    ASSERT_TRUE(RunMainLoopUntil([&] { return QApplication::focusWidget() == first->lineEdit(); }, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), u"/srv/a.b"_qs);
    auto* parent = FilePaneOutlet<QVTextField>(*built.pane, "parent");
    for (int i = 0; i < 10 && QApplication::focusWidget() != parent->lineEdit(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), parent->lineEdit());
    QTest::keyClick(parent->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(parent->lineEdit(), u"Where"_qs);
    const QVariantMap plist = owner.plist();
    EXPECT_EQ(PlistString(plist.value(u"Path"_qs)), std::optional<QString>(u"/srv/a.b"_qs));
    EXPECT_EQ(PlistString(plist.value(u"Parent"_qs)), std::optional<QString>(u"Where"_qs));
    EXPECT_EQ(FilePaneOutlet<QVTextView>(*built.pane, "extensionResult")->string(), u"b"_qs);
}

TEST(FilePanes, TheGearOffersEachPaneItsOwnToggles)
{
    // New Folder: one toggle, inverted and committed.
    ActionPaneTestOwner folder(ActionPaneFixture(u"ANewFolder"_qs));
    ActionPaneUnderTest built = BuildActionPane(folder);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    for (const bool expected : {true, false})
    {
        std::vector<QVMenuItem*> items = built.pane->actionMenuExtraItemsJustGear(false);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0]->title(), u"Create Intermediate"_qs);
        EXPECT_EQ(items[0]->state(), expected ? QVMenuItem::OffState : QVMenuItem::OnState);
        items[0]->trigger();
        EXPECT_EQ(PlistBool(folder.plist().value(u"CreateIntermediate"_qs)).value_or(false), expected);
        for (QVMenuItem* item : items)
            delete item;
    }
    EXPECT_EQ(folder.commits.size(), 2);

    // Write File: the processing modes while it writes its own text, nothing otherwise.
    WritePane text({{u"Source"_qs, u"Text"_qs}, {u"Format"_qs, u"PlainText"_qs}, {u"Destination"_qs, u"/tmp/x.txt"_qs}});
    ASSERT_TRUE(text.built.pane);
    std::vector<QVMenuItem*> gear = text.built.pane->actionMenuExtraItemsJustGear(true);
    EXPECT_EQ(gear.size(), 1u);
    for (QVMenuItem* item : gear)
        delete item;
    gear = text.built.pane->actionMenuExtraItemsJustGear(false);
    EXPECT_GE(gear.size(), 2u);
    for (QVMenuItem* item : gear)
        delete item;
    ASSERT_TRUE(FilePaneChoose(text.source(), u"Write System Clipboard"_qs));
    EXPECT_TRUE(text.built.pane->actionMenuExtraItemsJustGear(true).empty());
}

TEST(FilePanes, TheReadPaneShowsTheRowOfItsDestination)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"AReadFile"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    ASSERT_TRUE(TestSupport::ActivateForTest(built.window.get()));
    auto* destination = FilePaneOutlet<QVPopUpButton>(*built.pane, "destinationMenu");
    auto* variable = FilePaneOutlet<QVView>(*built.pane, "variableView");
    auto* named = FilePaneOutlet<QVView>(*built.pane, "namedClipboardPopupMenu");
    const struct
    {
        const char* title;
        const char* stored;
        bool variableShown, namedShown;
    } cases[] = {
        {"Variable", "Variable", true, false},
        {"Named Clipboard", "NamedClipboard", false, true},
        {"Trigger Clipboard", "TriggerClipboard", false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(FilePaneChoose(destination, QString::fromLatin1(c.title)));
        EXPECT_EQ(PlistString(owner.plist().value(u"Destination"_qs)), std::optional<QString>(QString::fromLatin1(c.stored)));
        EXPECT_EQ(variable->isHidden(), !c.variableShown);
        EXPECT_EQ(named->isHidden(), !c.namedShown);
    }
}

TEST(FilePanes, SetFileIconStoresTheImageSourceItsChooserReports)
{
    ActionPaneTestOwner owner(ActionPaneFixture(u"ASetFileIcon"_qs));
    ActionPaneUnderTest built = BuildActionPane(owner);
    ASSERT_TRUE(built.pane);
    auto* pane = static_cast<ASetFileIconEditor*>(built.pane.get());
    ActionImageSourceController* sources = pane->imageSourceController();
    ASSERT_NE(sources, nullptr) << "the pane hosts no image-source chooser";
    sources->sourceMenu()->selectItemAtIndex(int(ActionImageSourceType::TriggerClipboard));
    sources->sourceMenu()->sendAction();
    EXPECT_EQ(owner.commits, QStringList{u"Action Change"_qs});
    EXPECT_EQ(static_cast<ASetFileIcon&>(*owner.mAction).GetImageSource().GetType(), ActionImageSourceType::TriggerClipboard);
}

// The Prompt for Snippet window from its layout: the fields each snippet gives and their sizes,
// how text wraps around them, what OK rebuilds (the multi-line fields' line feeds), what Cancel
// gives, and Tab between fields. Each window is built and shown as the engine shows one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "Defines/QVVariables.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "Prompts/QVPromptForSnippetController.h"
#include "TestSupport.h"
#include "UITestSupport.h"

using TestSupport::RunMainLoopUntil;

namespace
{
class Snippet
{
public:
    explicit Snippet(const QString& text, const QString& title = QStringLiteral("Fill in"))
    {
        VariableInstanceInformation::StartFakeInstance(Scope());
        controller = QVPromptForSnippetController::newPromptForSnippet();
        VariableInstanceInformation::FinishFakeInstance();
        if (!controller)
            return;
        handle = controller->NewHandle();
        controller->setQuery(text);
        controller->setTitle(title);
        controller->Show();
        RunMainLoopUntil([this] { return QApplication::activeWindow() == window(); }, 5);
    }
    ~Snippet()
    {
        if (controller)
        {
            controller->Kill();
            RunMainLoopUntil([this] { return controller.isNull(); }, 5);
        }
    }
    static VariableInstanceInformation Scope()
    {
        static const VariableInstanceInformation scope(QUuid::createUuid(), QUuid::createUuid());
        return scope;
    }
    QVWindow* window() const { return controller ? controller->window() : nullptr; }
    std::vector<QVView*> Views() const
    {
        std::vector<QVView*> views;
        for (const auto& field : controller->fields())
            if (QVView* view = field.View())
                views.push_back(view);
        return views;
    }
    std::vector<QVTextField*> Labels() const
    {
        std::vector<QVTextField*> labels;
        for (QVTextField* field : controller->sampleTextLabel()->superview()->findChildren<QVTextField*>())
            if (!field->isEditable() && field != controller->sampleTextLabel() && field != controller->titleField() &&
                !field->isHidden())
                labels.push_back(field);
        std::sort(labels.begin(), labels.end(),
                  [](QVTextField* a, QVTextField* b)
                  {
                      return a->frame().top() != b->frame().top() ? a->frame().top() < b->frame().top()
                                                                  : a->frame().left() < b->frame().left();
                  });
        return labels;
    }
    bool Press(qint64 tag) const
    {
        QVButton* button = tag == QVPromptForSnippetController::kGoodButtonTag ? controller->okButton()
                                                                               : controller->cancelButton();
        button->performClick(nullptr);
        return RunMainLoopUntil([this] { return handle->IsComplete(); }, 5);
    }

    QPointer<QVPromptForSnippetController> controller;
    std::unique_ptr<HPromptForSnippetController> handle;
};

void SetText(QVView* view, const QString& text)
{
    if (auto* field = qobject_cast<QVTextField*>(view))
        field->setStringValue(text);
    else if (auto* textView = qobject_cast<ScrollContainerBasicTextView*>(view))
        textView->setString(text);
}

TEST(PromptForSnippetWindow, OKRebuildsTheSnippetFromTheFields)
{
    struct Case
    {
        const char* name;
        QString snippet;
        QStringList typed; // one per field, in order
        QString result;
    } cases[] = {
        {"no fields", "Dear all,\n  see you.\n", {}, "Dear all,\n  see you.\n"},
        {"one-line fields keep their line", "Hi %Ask:you%, bye %Ask%!\n", {"Ada", "now"}, "Hi Ada, bye now!\n"},
        {"an edited multi-line field ends with one line feed", "Top\n%Ask%\nEnd", {"two\nlines"},
         "Top\ntwo\nlines\nEnd"},
        {"a multi-line field typed with its own line feed", "Top\n%Ask%\nEnd", {"line\n"}, "Top\nline\nEnd"},
        {"an emptied multi-line field leaves no line", "Top\n%Ask:gone%\nEnd", {""}, "Top\nEnd"},
        {"a multi-line field at the very end gains a line feed", "Top\n%Ask%", {"last"}, "Top\nlast\n"},
        {"untouched defaults", "To %Ask3:you%\n%Ask:body%\n", {}, "To you\nbody\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Snippet snippet(c.snippet);
        ASSERT_TRUE(snippet.controller);
        const std::vector<QVView*> views = snippet.Views();
        if (!c.typed.isEmpty())
        {
            ASSERT_EQ(views.size(), size_t(c.typed.size()));
            for (size_t i = 0; i < views.size(); ++i)
                SetText(views[i], c.typed[qsizetype(i)]);
        }
        ASSERT_TRUE(snippet.Press(QVPromptForSnippetController::kGoodButtonTag));
        EXPECT_FALSE(snippet.handle->Cancel());
        EXPECT_EQ(snippet.handle->ResultButton(), QStringLiteral("OK"));
        EXPECT_EQ(snippet.handle->Result(), c.result);
    }
}

TEST(PromptForSnippetWindow, CancelGivesNothing)
{
    Snippet snippet(QStringLiteral("x %Ask% y"));
    ASSERT_TRUE(snippet.controller);
    ASSERT_TRUE(snippet.Press(QVPromptForSnippetController::kCancelButtonTag));
    EXPECT_TRUE(snippet.handle->Cancel());
    EXPECT_EQ(snippet.handle->ResultButton(), QStringLiteral("Cancel"));
    EXPECT_FALSE(snippet.handle->Result());
}

TEST(PromptForSnippetWindow, FieldKindsAndSizes)
{
    struct Case
    {
        const char* snippet;
        bool multiLine;
        double width;  // one-line fields
        double height; // multi-line fields
    } cases[] = {
        {"a %Ask% b", false, 188, 0},   {"a %Ask1% b", false, 17, 0}, {"a %Ask150% b", false, 908, 0},
        {"a\n%Ask%\nb", true, 0, 34},   {"a\n%Ask1%\nb", true, 0, 20}, {"a\n%Ask30%\nb", true, 0, 286},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.snippet);
        Snippet snippet(QString::fromUtf8(c.snippet));
        ASSERT_TRUE(snippet.controller);
        const std::vector<QVView*> views = snippet.Views();
        ASSERT_EQ(views.size(), 1u);
        if (c.multiLine)
        {
            ASSERT_TRUE(qobject_cast<ScrollContainerBasicTextView*>(views[0]));
            EXPECT_EQ(views[0]->frame().height(), c.height);
            EXPECT_EQ(views[0]->frame().width(), snippet.controller->sampleTextView()->frame().width());
        }
        else
        {
            ASSERT_TRUE(qobject_cast<QVTextField*>(views[0]));
            EXPECT_EQ(views[0]->frame().width(), c.width);
        }
    }
}

TEST(PromptForSnippetWindow, TextWrapsByWordsAroundTheFields)
{
    // The templates' room: from the multi-line template's left edge to its right edge.
    Snippet probe(QStringLiteral("x"));
    ASSERT_TRUE(probe.controller);
    const QRectF room = probe.controller->sampleTextView()->frame();
    const double lineHeight = std::trunc(probe.controller->sampleTextField()->frame().height() + 3);

    // Long text: several labels, none past the right edge, each line lower than the last.
    const QString words = QStringLiteral("lorem ipsum dolor sit amet consectetur ").repeated(6);
    Snippet wrapped(words);
    const std::vector<QVTextField*> lines = wrapped.Labels();
    ASSERT_GE(lines.size(), 2u);
    for (size_t i = 0; i < lines.size(); ++i)
    {
        EXPECT_LE(lines[i]->frame().right(), room.right() + 0.5) << i;
        EXPECT_FALSE(lines[i]->stringValue().startsWith(QChar(' '))) << i;
        if (i > 0)
        {
            EXPECT_EQ(lines[i]->frame().top() - lines[i - 1]->frame().top(), lineHeight) << i;
        }
    }
    QStringList rejoined;
    for (QVTextField* line : lines)
        rejoined << line->stringValue();
    EXPECT_EQ(rejoined.join(QChar(' ')), words.trimmed());

    // One word longer than a line stands alone and overflows; the next word starts a new line.
    const QString longWord = QStringLiteral("x").repeated(200);
    Snippet alone(QStringLiteral("short ") + longWord + QStringLiteral(" after"));
    const std::vector<QVTextField*> pieces = alone.Labels();
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[1]->stringValue(), longWord);
    EXPECT_EQ(pieces[1]->frame().left(), room.left());
    EXPECT_GT(pieces[1]->frame().right(), room.right());
    EXPECT_GT(pieces[2]->frame().top(), pieces[1]->frame().top());

    // A one-line field that does not fit on the rest of a line starts the next.
    Snippet field(QStringLiteral("some words before the field ") + QStringLiteral("%Ask40%"));
    const std::vector<QVView*> views = field.Views();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]->frame().left(), room.left() + 4);
    EXPECT_EQ(views[0]->frame().top(), room.top() + lineHeight - 6);
}

TEST(PromptForSnippetWindow, TheWindowGrowsSoTheButtonsEndBelowTheContent)
{
    Snippet small(QStringLiteral("one line"));
    Snippet tall(QStringLiteral("Top\n%Ask20%\nmiddle\n%Ask20%\nEnd"));
    ASSERT_TRUE(small.controller && tall.controller);
    EXPECT_GT(tall.window()->frame().height(), small.window()->frame().height() + 2 * 280);
    const std::vector<QVView*> views = tall.Views();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_GT(tall.controller->cancelButton()->frame().top(), views[1]->frame().bottom());
    EXPECT_EQ(tall.controller->cancelButton()->frame().top(), tall.controller->okButton()->frame().top());
}

TEST(PromptForSnippetWindow, TabMovesBetweenFieldsAndWraps)
{
    Snippet snippet(QStringLiteral("Name %Ask%\n%Ask%\n%Ask%\n"));
    ASSERT_TRUE(snippet.controller);
    const std::vector<QVView*> views = snippet.Views();
    ASSERT_EQ(views.size(), 3u);
    EXPECT_TRUE(snippet.controller->AdvanceSelectionFrom(views[1]));
    EXPECT_EQ(snippet.window()->firstResponder(), views[2]);
    EXPECT_TRUE(snippet.controller->AdvanceSelectionFrom(views[2]));
    EXPECT_EQ(snippet.window()->firstResponder(), views[0]);
    EXPECT_TRUE(snippet.controller->RetreatSelectionFrom(views[0]));
    EXPECT_EQ(snippet.window()->firstResponder(), views[2]);

    // The only field: Tab is the text view's, which inserts it.
    Snippet only(QStringLiteral("%Ask%"));
    ASSERT_TRUE(only.controller);
    const std::vector<QVView*> one = only.Views();
    ASSERT_EQ(one.size(), 1u);
    auto* textView = qobject_cast<ScrollContainerBasicTextView*>(one[0]);
    ASSERT_TRUE(textView);
    EXPECT_FALSE(only.controller->AdvanceSelectionFrom(textView));
    EXPECT_FALSE(only.controller->RetreatSelectionFrom(textView));
    textView->setFocus();
    ASSERT_TRUE(RunMainLoopUntil([&] { return textView->hasFocus() || textView->isAncestorOf(QApplication::focusWidget()); }, 5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(textView->string(), QStringLiteral("\t"));
}
} // namespace

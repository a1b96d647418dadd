// The small menus of the action, condition and trigger panes: operator, filter, JSON format,
// dictionary and enumeration items, and the inline pop-up button that shows them in a sentence,
// with screenshots of the button and the insert menus for CI to collect.
#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include "EditorFields/ActionEnumMenuExtra.h"
#include "EditorFields/ActionOnChangeTextField.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindowController.h"
#include "EditorFields/FilterTextPopupMenuController.h"
#include "EditorFields/GenericConditionEditor.h"
#include "EditorFields/InlinePopUpButton.h"
#include "EditorFields/MenuSearchFieldController.h"
#include "EditorFields/QVDictionaryEditor.h"
#include "EditorFields/QVJSONEditor.h"
#include "EditorFields/QVVariablesEditor.h"
#include "Defines/QVVariables.h"
#include "EditorFields/TokenTextEditor.h"
#include "FreshVariableStoreTest.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/FilterText.h"
#include "Utility/Tokens/QVDictionary.h"
#include "QVBuiltPaths.h"

using TestSupport::MenuDriver;

namespace
{
QString FieldMenusScreensFolder()
{
    const QString folder = qEnvironmentVariable("QV_SCREENS_DIR", QString::fromUtf8(QV_SCREENS_DIR));
    QDir().mkpath(folder);
    return folder;
}

QList<int64_t> TagsOf(QVMenu* menu)
{
    QList<int64_t> tags;
    for (QVMenuItem* item : menu->items())
        tags << item->tag();
    return tags;
}

class FilterOwner : public FilterTextPopupMenuProtocol
{
public:
    void filterTextPopupMenuSelectAction(FilterTextPopupMenuController*, int32_t filter) override { chosen << filter; }
    QList<int32_t> chosen;
};

class FieldMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVDictionary::RestartForTesting();
        mWindow = new QVWindow(QRectF(100, 100, 420, 200));
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow));
    }
    void TearDown() override
    {
        delete mWindow;
        QVDictionary::RestartForTesting();
    }
    template <typename T> T* Add(T* view)
    {
        mWindow->contentView()->addSubview(view);
        return view;
    }
    QVWindow* mWindow = nullptr;
};

TEST_F(FieldMenus, TheOperatorPopUpOffersWhatTheSourceAndIncludeSetAllow)
{
    auto* popup = Add(new QVPopUpButton(QRectF(10, 10, 200, 24)));
    struct Case
    {
        const char* name;
        GenericConditionType current;
        int32_t source;
        uint32_t include;
        QList<int64_t> kinds;
    };
    const QList<int64_t> text = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
    const Case cases[] = {
        // A variable never offers Exists unless it already tests existence.
        {"variable", kGenericConditionContains, 5, 0, QList<int64_t>{11, 12} + text},
        {"variable exists", kGenericConditionExists, 5, 0, QList<int64_t>{9, 10, 11, 12} + text},
        {"environment", kGenericConditionIs, 8, 0, QList<int64_t>{9, 10, 11, 12} + text},
        {"clipboard", kGenericConditionIs, 2, 0, QList<int64_t>{5, 6, 7, 8} + text + QList<int64_t>{29, 30}},
        {"clipboard, text only", kGenericConditionIs, 2, kGenericConditionIncludeOnlyText, text + QList<int64_t>{29, 30}},
        {"result with everything", kGenericConditionIs, 6,
         kGenericConditionIncludeOtherwise | kGenericConditionIncludeNumeric | kGenericConditionIncludeStatus |
             kGenericConditionIncludeOK,
         QList<int64_t>{0, 1, 2, 3, 4, 11, 12} + text + QList<int64_t>{23, 24, 25, 26, 27, 28, 31}},
    };
    QObject target;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GenericConditionEditor::FillMenu(GenericCondition(c.current), popup, &target, "doOperator:", c.source, c.include);
        EXPECT_EQ(TagsOf(popup->menu()), c.kinds);
        EXPECT_EQ(popup->selectedItem() ? popup->selectedItem()->tag() : -1, int64_t(c.current));
    }
    GenericConditionEditor::SetMenu(GenericCondition(kGenericConditionMatches), popup);
    ASSERT_EQ(popup->menu()->items().size(), 1);
    EXPECT_TRUE(popup->menu()->items()[0]->action().isEmpty());

    auto* field = Add(new ActionOnChangeTextField(QRectF(10, 50, 200, 24)));
    const std::pair<GenericConditionType, Completions::FieldKind> completions[] = {
        {kGenericConditionContains, Completions::kFieldKindToken},
        {kGenericConditionConformsTo, Completions::kFieldKindToken},
        {kGenericConditionLessThan, Completions::kFieldKindCalculation},
        {kGenericConditionIsEmpty, Completions::kFieldKindNone},
    };
    for (const auto& [kind, expected] : completions)
    {
        GenericConditionEditor::SetCompletion(GenericCondition(kind), field);
        EXPECT_EQ(field->completionFieldKind(), expected) << kGenericConditionNames[kind];
    }
}

TEST_F(FieldMenus, TheFilterPopUpIsBuiltOnceAndReportsTheChosenFilter)
{
    auto* popup = Add(new QVPopUpButton(QRectF(10, 10, 260, 24)));
    FilterOwner owner;
    FilterTextPopupMenuController controller(popup, &owner);
    controller.setInitialAction(7);
    EXPECT_EQ(popup->itemTitles(), QStringList{FilterText::GetDescription(FilterText::Action(7))});

    QList<QAction*> first;
    for (int opening = 0; opening < 2; ++opening)
    {
        MenuDriver driver(popup->menu());
        ASSERT_TRUE(driver.Open());
        int items = 0;
        for (const MenuDriver::Item& item : driver.Items())
            items += item.separator ? 0 : 1;
        EXPECT_EQ(items, FilterText::kCount);
        if (opening == 0)
            first = popup->menu()->actions();
        else
            EXPECT_EQ(popup->menu()->actions(), first) << "the menu keeps its items";
        EXPECT_EQ(popup->titleOfSelectedItem(), FilterText::GetDescription(FilterText::Action(7)));
        driver.Close();
    }
    controller.setInitialAction(3);
    MenuDriver driver(popup->menu());
    ASSERT_TRUE(driver.Open());
    ASSERT_TRUE(driver.Choose(FilterText::GetDescription(FilterText::Action(67))));
    EXPECT_EQ(owner.chosen, QList<int32_t>{67});
    EXPECT_EQ(controller.action(), 67);
}

TEST_F(FieldMenus, EnumerationAndJSONFormatItems)
{
    QObject receiver;
    const QList<QVMenuItem*> widths = ByNameWidth::ActionMenuExtraItems(&receiver, ByNameWidth::kWide);
    ASSERT_EQ(widths.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(widths[i]->tag(), i);
        EXPECT_EQ(widths[i]->state(), i == 3 ? QVMenuItem::OnState : QVMenuItem::OffState);
        EXPECT_EQ(widths[i]->action(), QByteArrayLiteral("doByNameWidth:"));
        EXPECT_EQ(widths[i]->target(), &receiver);
        // Unchecked items show no mark.
        EXPECT_EQ(widths[i]->currentStateImage().has_value(), i == 3);
    }
    const QList<QVMenuItem*> modes = TokenTextEditor::ActionMenuExtraItems(&receiver, kTextTokensOnly);
    ASSERT_EQ(modes.size(), 3);
    EXPECT_EQ(modes[1]->state(), QVMenuItem::OnState);
    EXPECT_EQ(modes[2]->action(), QByteArrayLiteral("doProcessingModeMenu:"));

    struct Case
    {
        QVJSON::OutputFormat format;
        int64_t prettyTag, strictTag;
        bool pretty, strict;
    };
    const Case cases[] = {
        {QVJSON::kCompact, 2, 1, false, false},
        {QVJSON::kCompactStrict, 3, 0, false, true},
        {QVJSON::kPretty, 0, 3, true, false},
        {QVJSON::kPrettyStrict, 1, 2, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.format));
        const QList<QVMenuItem*> items = QVJSONEditor::ActionMenuExtraItems(&receiver, c.format);
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->tag(), c.prettyTag);
        EXPECT_EQ(items[1]->tag(), c.strictTag);
        EXPECT_EQ(items[0]->state() == QVMenuItem::OnState, c.pretty);
        EXPECT_EQ(items[1]->state() == QVMenuItem::OnState, c.strict);
        qDeleteAll(items);
    }
    qDeleteAll(widths);
    qDeleteAll(modes);
}

TEST_F(FieldMenus, TheDictionaryPopUpAndFieldColour)
{
    ASSERT_TRUE(QVDictionary::SetValue(QStringLiteral("Fruit"), QStringLiteral("apple"), QStringLiteral("red")));
    ASSERT_TRUE(QVDictionary::SetValue(QStringLiteral("Veg"), QStringLiteral("leek"), QStringLiteral("green")));
    auto* popup = Add(new QVPopUpButton(QRectF(220, 10, 100, 24)));
    popup->setItemTitles({QStringLiteral("Dictionaries")});
    auto* field = Add(new ActionOnChangeTextField(QRectF(10, 10, 200, 24)));
    field->setStringValue(QStringLiteral("Veg"));
    QObject receiver;
    QVDictionaryEditor::FillDictionaryPopUpMenu(popup, field, &receiver);
    EXPECT_EQ(popup->itemTitles(), (QStringList{"Dictionaries", "Fruit", "Veg"}));
    EXPECT_EQ(popup->titleOfSelectedItem(), QStringLiteral("Veg"));
    EXPECT_EQ(popup->menu()->items()[1]->representedObject().toString(), QStringLiteral("Fruit"));

    const std::pair<const char*, QVColor> colours[] = {
        {"Fruit", NamedColors::textNormal()},
        {"%Variable%NoSuchVariable%", NamedColors::textWarning()},
        {"3 bad!", NamedColors::textError()},
    };
    for (const auto& [text, colour] : colours)
    {
        field->setStringValue(QString::fromUtf8(text));
        QVDictionaryEditor::SetDictionaryFieldColor(field);
        EXPECT_EQ(field->textColor(), std::optional<QColor>(colour.Resolve())) << text;
    }
}

TEST_F(FieldMenus, TheInlinePopUpButtonSizesToItsTitleAndDrawsItsChevrons)
{
    EXPECT_EQ(InlinePopUpButton::WidthForTitleWidth(57.2), 78);
    EXPECT_EQ(InlinePopUpButton::WidthForTitleWidth(57), 77);

    const QColor plain = NamedColors::inlinePopupText().Resolve();
    const QColor highlighted = NamedColors::inlinePopupHighlightedText().Resolve();
    ASSERT_NE(plain, highlighted);
    struct Case
    {
        const char* name;
        bool pullsDown;
        bool forceLeft;
        // A point on the chevron's stroke and one between its strokes, inside the arrow square.
        QPointF onStroke;
        QPointF offStroke;
    };
    const Case cases[] = {
        {"PopUp", false, false, QPointF(8, 3.5), QPointF(8, 8)},
        {"PullDown", true, false, QPointF(8, 9.25), QPointF(8, 4)},
        {"PullDownLeft", true, true, QPointF(8, 9.25), QPointF(8, 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* button = Add(new InlinePopUpButton(QRectF(10, 60, 100, 22)));
        button->setItemTitles({QStringLiteral("Automatic width"), QStringLiteral("Narrow")});
        button->setPullsDown(c.pullsDown);
        button->setForcePullDownLeft(c.forceLeft);
        button->sizeToFit();
        EXPECT_EQ(button->frame().width(),
                  InlinePopUpButton::WidthForTitleWidth(QFontMetricsF(button->titleFont()).horizontalAdvance(button->title())));
        EXPECT_EQ(button->frame().height(), 22);
        EXPECT_EQ(button->ArrowRect().left(), c.pullsDown && !c.forceLeft ? button->width() - 16 : 0);
        EXPECT_EQ(button->TitleRect().left(), c.pullsDown && !c.forceLeft ? 0 : 16);

        for (const bool hover : {false, true})
        {
            const QPoint to = hover ? button->mapToGlobal(button->rect().center()) : mWindow->mapToGlobal(QPoint(400, 5));
            QCursor::setPos(to);
            ASSERT_EQ(QCursor::pos(), to);
            const QImage image = button->grab().toImage();
            EXPECT_TRUE(image.save(FieldMenusScreensFolder() + QStringLiteral("/InlinePopUpButton%1%2.png")
                                                                   .arg(QString::fromLatin1(c.name), hover ? "Hover" : "")));
            const QPointF on = button->ArrowRect().topLeft() + c.onStroke;
            const QPointF off = button->ArrowRect().topLeft() + c.offStroke;
            // Pixels whose square the stroke covers entirely.
            EXPECT_EQ(image.pixelColor(int(on.x()), int(on.y())).rgb(), (hover ? highlighted : plain).rgb()) << hover;
            EXPECT_NE(image.pixelColor(int(off.x()), int(off.y())).rgb(), (hover ? highlighted : plain).rgb()) << hover;
        }
        delete button;
    }
}

namespace
{
// Clicks the button as a user does and waits for its menu; the menu's frame on the screen.
std::optional<QRect> OpenFromButton(QVPopUpButton* button)
{
    button->performClick(nullptr);
    if (!TestSupport::RunMainLoopUntil([&] { return button->menu()->isVisible(); }, 5))
        return std::nullopt;
    return button->menu()->geometry();
}

QRect OnScreen(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}
} // namespace

// The inline button's menu opens below it: a pull-down's always, a pop-up's when the screen has
// no room for it with the chosen item over the button. A plain pop-up is only moved onto the
// screen, over its button.
TEST_F(FieldMenus, TheInlineButtonsMenuPrefersToOpenBelowIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // A window at the top of the screen: no room above its buttons.
    QVWindow top(QRectF(100, screen.height() - 80, 420, 60));
    ASSERT_TRUE(TestSupport::ActivateForTest(&top));
    QStringList titles;
    for (int i = 0; i < 30; ++i)
        titles << QStringLiteral("Choice %1").arg(i);
    struct Case
    {
        const char* name;
        bool inlined;
        bool pullsDown;
        int selected;
        // Where the menu's top goes: below the button, or with the chosen item over it.
        bool below;
    };
    const Case cases[] = {
        {"inline pull-down", true, true, 0, true},
        {"inline pop-up without room", true, false, 20, true},
        {"inline pop-up with room", true, false, 0, false},
        {"plain pop-up without room", false, false, 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVPopUpButton* button = c.inlined ? new InlinePopUpButton(QRectF(10, 10, 120, 22)) : new QVPopUpButton(QRectF(10, 10, 120, 22));
        top.contentView()->addSubview(button);
        EXPECT_EQ(button->preferredEdge(), c.inlined ? std::optional(QVPopUpButton::kMinYEdge) : std::nullopt);
        if (auto* inlined = qobject_cast<InlinePopUpButton*>(button))
            inlined->setPullsDown(c.pullsDown);
        button->setItemTitles(titles);
        button->selectItemAtIndex(c.selected);
        const QRect at = OnScreen(button);
        const std::optional<QRect> menu = OpenFromButton(button);
        ASSERT_TRUE(menu);
        QAction* chosen = button->menu()->actions().at(c.selected);
        if (c.below)
        {
            EXPECT_EQ(menu->top(), at.bottom() + 1);
            EXPECT_EQ(menu->left(), at.left());
        }
        else if (c.inlined)
            EXPECT_EQ(menu->top() + button->menu()->actionGeometry(chosen).top(), at.top());
        else
            EXPECT_LE(menu->top(), at.bottom()) << "over its button";
        EXPECT_GE(menu->top(), screen.top());
        if (c.pullsDown)
        {
            // The title item stays out of sight, and a choice leaves the title as it is.
            EXPECT_FALSE(chosen->isVisible());
            MenuDriver driver(button->menu());
            ASSERT_TRUE(driver.Choose(QStringLiteral("Choice 3")));
            EXPECT_EQ(button->indexOfSelectedItem(), 0);
            EXPECT_EQ(qobject_cast<InlinePopUpButton*>(button)->title(), QStringLiteral("Choice 0"));
        }
        else
            MenuDriver(button->menu()).Close();
        delete button;
    }
}

// Screenshot: the inline pull-down with its menu open below it, as the screen shows them; the
// menu's first row meets the button's bottom edge.
TEST_F(FieldMenus, TheInlinePullDownsMenuIsDrawnBelowIt)
{
    auto* button = Add(new InlinePopUpButton(QRectF(10, 100, 120, 22)));
    button->setPullsDown(true);
    button->setItemTitles({QStringLiteral("Insert Token"), QStringLiteral("Dictionary"), QStringLiteral("Variable")});
    button->sizeToFit();
    // Added to a window already on the screen; the pointer away from it.
    button->show();
    QCursor::setPos(mWindow->mapToGlobal(QPoint(400, 5)));
    const std::optional<QRect> menu = OpenFromButton(button);
    ASSERT_TRUE(menu);
    const QRect window = OnScreen(mWindow);
    const QRect both = window.united(*menu);
    QImage screen(both.size(), QImage::Format_ARGB32);
    screen.fill(Qt::transparent);
    {
        QPainter painter(&screen);
        painter.drawImage(window.topLeft() - both.topLeft(), mWindow->grab().toImage());
        painter.drawImage(menu->topLeft() - both.topLeft(), button->menu()->grab().toImage());
    }
    EXPECT_TRUE(screen.save(FieldMenusScreensFolder() + QStringLiteral("/InlinePopUpButtonMenuBelow.png")));
    const QRect at = OnScreen(button).translated(-both.topLeft());
    const QColor menuColour = button->menu()->grab().toImage().pixelColor(2, 2);
    EXPECT_EQ(screen.pixelColor(at.left() + 2, at.bottom() + 3), menuColour);
    EXPECT_NE(screen.pixelColor(at.left() + 2, at.top() - 3).rgb(), menuColour.rgb()) << "nothing of the menu above";
    // The button above it, drawn in full: its chevron's stroke.
    const QPointF stroke = at.topLeft() + button->ArrowRect().topLeft() + QPointF(8, 9.25);
    EXPECT_EQ(screen.pixelColor(int(stroke.x()), int(stroke.y())).rgb(), NamedColors::inlinePopupText().Resolve().rgb());
    MenuDriver(button->menu()).Close();
}

// After a choice the inline button fits its title exactly, keeping its left edge; its neighbour
// to the right moves by the change. A plain pop-up keeps its own, narrower fit.
TEST_F(FieldMenus, TheInlineButtonResizesToItsTitle)
{
    for (const bool inlined : {true, false})
    {
        SCOPED_TRACE(inlined ? "inline" : "plain");
        QVPopUpButton* button = inlined ? new InlinePopUpButton(QRectF(10, 60, 200, 22)) : new QVPopUpButton(QRectF(10, 60, 200, 22));
        Add(button);
        auto* neighbour = Add(new QVView(QRectF(220, 60, 40, 22)));
        neighbour->setAutoresizingMask(QVView::MaxXMargin);
        button->setItemTitles({QStringLiteral("A long first title"), QStringLiteral("Short")});
        button->selectItemAtIndex(1);
        const QSizeF fitting = button->fittingSize();
        qvr::qvr_resizePopUpButtonHorizontallyToFit(button);
        if (inlined)
            EXPECT_EQ(button->frame().width(),
                      InlinePopUpButton::WidthForTitleWidth(QFontMetricsF(static_cast<InlinePopUpButton*>(button)->titleFont())
                                                                .horizontalAdvance(QStringLiteral("Short"))));
        else
            EXPECT_LT(button->frame().width(), fitting.width()) << "sized to the selected title, less 10";
        EXPECT_EQ(button->frame().x(), 10);
        EXPECT_EQ(button->frame().height(), 22);
        EXPECT_EQ(neighbour->frame().x(), 220 + (button->frame().width() - 200));
        EXPECT_EQ(button->itemTitles(), (QStringList{QStringLiteral("A long first title"), QStringLiteral("Short")}));
        delete neighbour;
        delete button;
    }
}

TEST_F(FieldMenus, ALayoutFilePlacesAnInlinePullDownDrawnLikeAPopUp)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    const auto layout = QVLayoutLoader::Parse(R"({"owner": "QVWindowController", "objects": [
        {"class": "QVWindow", "id": "window", "frame": [100, 100, 300, 60], "subviews": [
          {"class": "InlinePopUpButton", "id": "width", "frame": [10, 20, 90, 22],
           "pullsDown": true, "forcePullDownLeft": true, "itemTitles": ["Width", "Narrow"]}]}],
        "outlets": {"window": "window"}})",
                                              QStringLiteral("InlineSample"));
    ASSERT_TRUE(layout) << layout.error().toStdString();
    QVWindowController owner;
    const auto built = QVLayoutLoader::Instantiate(**layout, &owner);
    ASSERT_TRUE(built) << built.error().toStdString();
    auto* button = qobject_cast<InlinePopUpButton*>(built->objectsById.value(QStringLiteral("width")));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->pullsDown());
    EXPECT_TRUE(button->forcePullDownLeft());
    EXPECT_FALSE(button->ArrowOnRight());
    EXPECT_EQ(button->title(), QStringLiteral("Width"));
    delete built->objectsById.value(QStringLiteral("window"));
}

class FieldMenuScreens : public FreshVariableStoreTest
{
};

TEST_F(FieldMenuScreens, TheTokenMenuAndASearchedVariableMenu)
{
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(QVVariables::Set(QVVariables::kNullInstance, QStringLiteral("Screen Var %1").arg(i),
                                     i % 3 ? QStringLiteral("v") : QStringLiteral("clip"), QVVariables::kFromEngineUnitTest));
    QVWindow window(QRectF(100, 100, 300, 100));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    QObject target;
    QVMenu tokens;
    TokenTextEditor::FillInsertTokenMenu(&tokens, &target, "doInsert:", "doHelp:");
    {
        MenuDriver driver(&tokens);
        ASSERT_TRUE(driver.Open());
        EXPECT_TRUE(tokens.grab().toImage().save(FieldMenusScreensFolder() + "/InsertTokenMenu.png"));
    }
    QVMenu variables;
    QVVariablesEditor::FillInsertVariablesMenu(&variables, &target, "doInsert:");
    MenuDriver driver(&variables);
    ASSERT_TRUE(driver.Open());
    driver.Type(QStringLiteral("Var 2"));
    EXPECT_EQ(driver.Items().size(), 1u + 11u);
    EXPECT_TRUE(variables.grab().toImage().save(FieldMenusScreensFolder() + "/InsertVariableMenuSearched.png"));
}
} // namespace

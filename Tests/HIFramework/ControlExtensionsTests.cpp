// Controls sized to fit with their neighbours pushed aside, menus pruned and filled in code,
// boolean values named in tooltips, and the link-like and mouse-down controls, through the real
// widgets.
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "HIFramework/MenuItemWithoutKeyEquivalents.h"
#include "HIFramework/NSControlClickable.h"
#include "HIFramework/NSTextFieldClickable.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVControlExtensions.h"
#include "HIFramework/QVEvent.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/SaveState.h"
#include "LogTestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
class ActionCounter : public QObject
{
    Q_OBJECT
public:
    int count = 0;
    Q_INVOKABLE void clicked(QObject*) { ++count; }
};

// A control whose content needs a given width.
class FittingControl : public QVControl
{
public:
    FittingControl(const QRectF& frame, double fitting) : QVControl(frame), mFitting(fitting) {}
    QSizeF fittingSize() const override { return QSizeF(mFitting, 17); }

private:
    double mFitting;
};

// A neighbour that moves with the control beside it.
QVView* Neighbour(QVView* container, const QRectF& frame, uint32_t mask)
{
    auto* view = new QVView(frame);
    view->setAutoresizingMask(mask);
    container->addSubview(view);
    return view;
}
} // namespace

TEST(ControlExtensions, FittingWithPadMovesTheNeighboursOnTheGrowingSideByTheGrowth)
{
    {
        SCOPED_TRACE("from the left: pad 4 on 80 -> 100");
        QVView container(QRectF(0, 0, 400, 100));
        auto* control = new FittingControl(QRectF(20, 40, 80, 22), 100);
        container.addSubview(control);
        QVView* right = Neighbour(&container, QRectF(110, 40, 50, 22), QVView::MaxXMargin);
        QVView* left = Neighbour(&container, QRectF(0, 40, 15, 22), QVView::MinXMargin);
        qvr::qvr_resizeHorizontallyToFitPad(control, 4);
        EXPECT_EQ(control->frame(), QRectF(20, 40, 104, 22));
        EXPECT_EQ(right->frame(), QRectF(134, 40, 50, 22));
        EXPECT_EQ(left->frame(), QRectF(0, 40, 15, 22));
    }
    {
        SCOPED_TRACE("from the right: the right edge stays, the left neighbour moves");
        QVView container(QRectF(0, 0, 400, 100));
        auto* control = new FittingControl(QRectF(200, 40, 80, 22), 100);
        container.addSubview(control);
        QVView* left = Neighbour(&container, QRectF(100, 40, 50, 22), QVView::MinXMargin);
        qvr::qvr_resizeHorizontallyFromRightToFitPad(control, 4);
        EXPECT_EQ(control->frame(), QRectF(176, 40, 104, 22));
        EXPECT_EQ(left->frame(), QRectF(76, 40, 50, 22));
    }
}

TEST(ControlExtensions, APopUpIsSizedToItsSelectedShortTitleAndKeepsEveryTitle)
{
    const QStringList titles{QStringLiteral("On"), QStringLiteral("A very much longer title than the first")};
    QVView container(QRectF(0, 0, 600, 100));
    auto* popUp = new QVPopUpButton(QRectF(10, 40, 300, 24));
    popUp->setItemTitles(titles);
    popUp->selectItemAtIndex(0);
    container.addSubview(popUp);
    QVView* right = Neighbour(&container, QRectF(320, 40, 60, 24), QVView::MaxXMargin);

    QVPopUpButton measure;
    measure.setItemTitles({titles.at(0)});
    const double shortWidth = measure.fittingSize().width() - 10;
    measure.setItemTitles({titles.at(1)});
    ASSERT_GT(measure.fittingSize().width() - 10, shortWidth + 50);

    qvr::qvr_resizePopUpButtonHorizontallyToFit(popUp);
    EXPECT_EQ(popUp->frame(), QRectF(10, 40, shortWidth, 24));
    EXPECT_EQ(right->frame().x(), 320 + shortWidth - 300);
    EXPECT_EQ(popUp->itemTitles(), titles);
    EXPECT_EQ(popUp->titleOfSelectedItem(), titles.at(0));

    // Sizing from the right without neighbours keeps the right edge.
    popUp->setFrame(QRectF(10, 40, 300, 24));
    qvr::qvr_justResizePopUpButtonHorizontallyFromRightToFit(popUp);
    EXPECT_EQ(popUp->frame().x() + popUp->frame().width(), 310);
    EXPECT_EQ(popUp->itemTitles(), titles);
}

TEST(ControlExtensions, AStretchingPopUpIsReportedAndStillSizedAndOnlyItsOwnEdgeMoves)
{
    QVView container(QRectF(0, 0, 600, 100));
    auto* popUp = new QVPopUpButton(QRectF(10, 40, 300, 24));
    popUp->setItemTitles({QStringLiteral("Short"), QStringLiteral("A considerably longer second title")});
    popUp->setAutoresizingMask(QVView::WidthSizable);
    container.addSubview(popUp);
    QVView* right = Neighbour(&container, QRectF(320, 40, 60, 24), QVView::MaxXMargin);

    qvr::qvr_justResizePopUpButtonHorizontallyToFit(popUp);
    EXPECT_EQ(popUp->frame().x(), 10);
    EXPECT_LT(popUp->frame().width(), 300);
    EXPECT_EQ(right->frame().x(), 320);
    EXPECT_EQ(popUp->itemTitles().at(1), QStringLiteral("A considerably longer second title"));
    EXPECT_TRUE(TestSupport::LogLines().join('\n').contains(
        QStringLiteral("(self.autoresizingMask&NSViewWidthSizable) == 0")));
}

TEST(ControlExtensions, RepresentedObjectsSelectTheFirstEqualItemStrictly)
{
    QVPopUpButton popUp;
    popUp.setItemTitles({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    const QList<QVMenuItem*> items = popUp.menu()->items();
    items[0]->setRepresentedObject(true);
    items[1]->setRepresentedObject(qint64(7));
    items[2]->setRepresentedObject(qint64(7));
    items[3]->setRepresentedObject(QStringLiteral("x"));

    EXPECT_TRUE(qvr::qvr_selectItemWithRepresentedObject(&popUp, QVariant(qint64(7))));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    // A number never matches a boolean, nor the text of the number.
    EXPECT_TRUE(qvr::qvr_selectItemWithRepresentedObject(&popUp, QVariant(1.0 * 7)));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
    EXPECT_FALSE(qvr::qvr_selectItemWithRepresentedObject(&popUp, QVariant(qint64(1))));
    EXPECT_FALSE(qvr::qvr_selectItemWithRepresentedObject(&popUp, QVariant(QStringLiteral("7"))));
    EXPECT_FALSE(qvr::qvr_selectItemWithRepresentedObject(&popUp, QVariant()));
    EXPECT_EQ(popUp.indexOfSelectedItem(), 1);
}

TEST(ControlExtensions, MenusArePrunedInOnePassAndFilledWithLocalisedTitles)
{
    QVMenu menu;
    for (const char* title : {"keep", "drop", "drop", "keep", "drop"})
        menu.addItemWithTitle(QString::fromLatin1(title), QByteArray("choose:"));
    qvr::qvr_removeItemsMatching(&menu,
                                 [](QVMenuItem* item) { return item->title() == QStringLiteral("drop"); });
    QStringList left;
    for (QVMenuItem* item : menu.items())
        left << item->title();
    EXPECT_EQ(left, (QStringList{QStringLiteral("keep"), QStringLiteral("keep")}));

    QVMenu tagged;
    for (int tag : {3, 5, 3, 3})
        tagged.addItemWithTitle(QString::number(tag), QByteArray())->setTag(tag);
    qvr::qvr_removeItemsWithTag(&tagged, 3);
    ASSERT_EQ(tagged.items().size(), 1);
    EXPECT_EQ(tagged.items().first()->tag(), 5);
    QVMenu empty;
    qvr::qvr_removeAllItemsExceptFirst(&empty);
    EXPECT_TRUE(empty.items().isEmpty());
    qvr::qvr_removeAllItemsExceptFirst(&menu);
    EXPECT_EQ(menu.items().size(), 1);

    QVMenu counted;
    ActionCounter target;
    QVMenuItem* one =
        qvr::addMenuItemWithCount(&counted, 1, QStringLiteral("One Macro"), QStringLiteral("%lu Macros"),
                                  &target, "clicked:", QStringLiteral("payload"));
    QVMenuItem* many = qvr::addMenuItemWithCount(&counted, 3, QStringLiteral("One Macro"),
                                                 QStringLiteral("%lu Macros"), &target, "clicked:");
    EXPECT_EQ(one->title(), QStringLiteral("One Macro"));
    EXPECT_EQ(many->title(), QStringLiteral("3 Macros"));
    EXPECT_EQ(one->representedObject(), QVariant(QStringLiteral("payload")));
    EXPECT_TRUE(one->keyEquivalent().isEmpty());
    EXPECT_EQ(qvr::qvr_itemWithSelector(&counted, "clicked:"), one);
    EXPECT_EQ(qvr::qvr_itemWithSelector(&counted, "other:"), nullptr);
}

TEST(ControlExtensions, AnItemWithoutKeyEquivalentsIgnoresShortcuts)
{
    MenuItemWithoutKeyEquivalents item(QStringLiteral("Web Browser"), "choose:");
    item.setKeyEquivalent(QStringLiteral("k"));
    item.setKeyEquivalentModifierMask(0x100000);
    EXPECT_TRUE(item.keyEquivalent().isEmpty());
    EXPECT_EQ(item.keyEquivalentModifierMask(), 0u);
    EXPECT_TRUE(item.shortcut().isEmpty());
}

TEST(ControlExtensions, TheTooltipNamesTheBooleanValueOnce)
{
    struct Case
    {
        const char* before;
        int64_t value;
        const char* after;
    } cases[] = {
        {"Show palette Off", 1, "Show palette On"},
        {"Show palette On", 0, "Show palette Off"},
        {"Show palette", 5, "Show palette On"},
        {"Show palette On", 1, "Show palette On"},
        {"", 0, " Off"},
    };
    QVButton button;
    button.setButtonType(QVButton::Switch);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        button.setToolTip(QString::fromUtf8(c.before));
        qvr::setIntegerAndToolTipWithBooleanValue(&button, c.value);
        EXPECT_EQ(button.toolTip(), QString::fromUtf8(c.after));
        EXPECT_EQ(button.intValue(), c.value != 0 ? 1 : 0);
        EXPECT_EQ(qvr::qvr_booleanControlValue(&button), c.value != 0);
    }
}

TEST(ControlExtensions, TheCharacterIgnoringModifiersIsOneCharacterOrNothing)
{
    const auto event = [](const QString& characters)
    { return QVKeyEvent(QVEventType::KeyDown, characters, characters, 0, 0, false); };
    EXPECT_EQ(qvr::qvr_characterIgnoringModifiers(event(QString())), 0);
    EXPECT_EQ(qvr::qvr_characterIgnoringModifiers(event(QStringLiteral("ab"))), 0);
    EXPECT_EQ(qvr::qvr_characterIgnoringModifiers(event(QStringLiteral("\t"))), 9);
}

TEST(ControlExtensions, ClickableFieldsShowThePressedColourAndSendOnlyOnReleaseInside)
{
    struct Case
    {
        const char* name;
        std::optional<QColor> text;
        QColor pressed;
    } cases[] = {
        {"pure blue", QColor::fromRgbF(0, 0, 1), NamedColors::clickablePressedBlue().Resolve()},
        {"black", QColor(Qt::black), NamedColors::clickablePressedNormal().Resolve()},
        {"no colour", std::nullopt, NamedColors::clickablePressedNormal().Resolve()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QVWindow window(QRectF(100, 100, 300, 120));
        auto* field = new NSTextFieldClickable(QRectF(20, 40, 160, 24));
        window.contentView()->addSubview(field);
        field->setStringValue(QStringLiteral("Open the log"));
        field->setTextColor(c.text);
        ActionCounter target;
        field->setTarget(&target);
        field->setAction("clicked:");
        ASSERT_TRUE(TestSupport::ActivateForTest(&window));

        const QPoint inside(20, 12);
        QTest::mousePress(field, Qt::LeftButton, {}, inside);
        EXPECT_TRUE(field->qvr_dragging());
        EXPECT_EQ(field->textColor(), std::optional<QColor>(c.pressed));
        EXPECT_EQ(field->lineEdit()->palette().color(QPalette::Text), c.pressed);
        QTest::mouseRelease(field, Qt::LeftButton, {}, QPoint(400, 12));
        EXPECT_EQ(field->textColor(), c.text);
        EXPECT_FALSE(field->qvr_dragging());
        EXPECT_EQ(target.count, 0);

        QTest::mouseClick(field, Qt::LeftButton, {}, inside);
        EXPECT_EQ(field->textColor(), c.text);
        EXPECT_EQ(target.count, 1);
    }
}

TEST(ControlExtensions, AClickableControlSendsAsTheMouseGoesDown)
{
    QVWindow window(QRectF(100, 100, 200, 100));
    auto* control = new NSControlClickable(QRectF(10, 10, 40, 40));
    window.contentView()->addSubview(control);
    ActionCounter target;
    control->setTarget(&target);
    control->setAction("clicked:");
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    QTest::mousePress(control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(target.count, 1);
    QTest::mouseRelease(control, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(target.count, 1);
}

TEST(ControlExtensions, AFieldsContentSizeKeepsItsWidthAndFitsItsLineWhetherEditedOrNot)
{
    QVWindow window(QRectF(100, 100, 300, 120));
    auto* field = new QVTextField(QRectF(20, 40, 160, 40));
    window.contentView()->addSubview(field);
    auto* other = new QVTextField(QRectF(20, 5, 160, 24));
    window.contentView()->addSubview(other);
    qvr::setTextIntegerValue(field, -42);
    EXPECT_EQ(field->stringValue(), QStringLiteral("-42"));
    ASSERT_TRUE(TestSupport::ActivateForTest(&window));
    const int line = field->lineEdit()->fontMetrics().height();

    ASSERT_TRUE(window.makeFirstResponder(other));
    EXPECT_FALSE(qvr::isFirstResponder(field));
    const QSizeF resting = qvr::minSizeForContent(field);
    ASSERT_TRUE(window.makeFirstResponder(field));
    EXPECT_TRUE(qvr::isFirstResponder(field));
    const QSizeF editing = qvr::minSizeForContent(field);
    for (const QSizeF& size : {resting, editing})
    {
        EXPECT_EQ(size.width(), 160);
        EXPECT_GE(size.height(), line);
        EXPECT_LT(size.height(), 40); // what the text needs, not the frame's height
    }
}

TEST(ControlExtensions, ASavedStateDescribesItself)
{
    SaveState state(QStringLiteral("StatusMenuShown"), qint64(3));
    EXPECT_EQ(state.description(),
              QStringLiteral("<SaveState autosavePreferenceName StatusMenuShown autosaveValue 3>"));
}

// The fitting width is measured again whenever the items changed, whichever way they changed,
// and not kept from an earlier measure.
TEST(ControlExtensions, APopUpsFittingWidthFollowsItsItems)
{
    const struct
    {
        const char* change;
        std::function<void(QVPopUpButton&)> apply;
    } cases[] = {
        {"an item retitled through its menu item",
         [](QVPopUpButton& popUp) { popUp.selectedItem()->setTitle(QStringLiteral("A considerably longer title")); }},
        {"an item added", [](QVPopUpButton& popUp) { popUp.addItemWithTitle(QStringLiteral("A considerably longer title")); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.change);
        QVPopUpButton popUp(QRectF(10, 40, 300, 24));
        popUp.setItemTitles({QStringLiteral("Short")});
        popUp.selectItemAtIndex(0);
        const double before = popUp.fittingSize().width();
        EXPECT_EQ(popUp.fittingSize().width(), before);
        // Its one item shown: the button's own size hint fits it.
        const QPushButton* button = popUp.findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(before, button->sizeHint().width());
        c.apply(popUp);
        EXPECT_GT(popUp.fittingSize().width(), before + 20);
    }
}

// Pop-ups showing the same title share its measure only while their fonts and faces match.
TEST(ControlExtensions, PopUpsWithOneTitleFitAsTheirOwnButtonsWould)
{
    QFont bigger = QApplication::font();
    if (bigger.pointSizeF() > 0)
        bigger.setPointSizeF(bigger.pointSizeF() * 2);
    else
        bigger.setPixelSize(bigger.pixelSize() * 2);
    QFont bold = QApplication::font();
    bold.setBold(true);
    const struct
    {
        const char* what;
        QString title;
        std::function<void(QVPopUpButton&, QPushButton&)> apply;
    } cases[] = {
        {"as the first", QStringLiteral("Application 7"), [](QVPopUpButton&, QPushButton&) {}},
        {"a larger font", QStringLiteral("Application 7"), [&](QVPopUpButton&, QPushButton& b) { b.setFont(bigger); }},
        {"bold", QStringLiteral("Application 7"), [&](QVPopUpButton&, QPushButton& b) { b.setFont(bold); }},
        {"another title", QStringLiteral("Application 77 and more"), [](QVPopUpButton&, QPushButton&) {}},
        {"a default button", QStringLiteral("Application 7"),
         [](QVPopUpButton&, QPushButton& b) { b.setDefault(true); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        QVPopUpButton popUp(QRectF(10, 40, 300, 24));
        QPushButton* button = popUp.findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        c.apply(popUp, *button);
        popUp.setItemTitles({c.title});
        const double width = popUp.fittingSize().width();
        QPushButton fresh(c.title);
        fresh.setFont(button->font());
        fresh.setDefault(button->isDefault());
        EXPECT_EQ(width, fresh.sizeHint().width());
        EXPECT_EQ(width, button->sizeHint().width());
    }
}

#include "ControlExtensionsTests.moc"

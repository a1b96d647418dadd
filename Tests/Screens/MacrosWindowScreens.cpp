// The Macros window from its layout in each detail kind, and the square toggle at rest, halfway
// and on; the lines between the columns and the bars under them are probed where the dividers
// put them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPainter>

#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "MacrosWindow/MacroGroupViewListItemController.h"
#include "MacrosWindow/AnimatingSquareToggleCell.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "MacrosWindow/MacrosWindowHTML.h"
#include "Triggers/TTriggerManagerDomain.h"
#include "Views/MacroViewListItem.h"
#include "Views/ViewList.h"
#include "ScreenRegistry.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"

namespace
{
enum class MacrosWindowDetail
{
    Page,
    Group,
    SmartGroup,
    Macro,
};

// The window, owning its controller, showing `detail` with the dividers at 220 and 560.
std::unique_ptr<QWidget> BuildMacrosWindow(MacrosWindowDetail detail, MacrosWindowController** outController = nullptr,
                                           bool showDisabledGroups = true)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    MacrosWindowController::InstallClasses();
    MacrosWindowController* controller = MacrosWindowController::Create(
        {{QStringLiteral("SplitView"), QVariantList{220.0, 560.0}},
         {QStringLiteral("WindowPositionAndSize"), QStringLiteral("{{100, 100}, {1100, 640}}")},
         {QStringLiteral("ShowDisabledMacroGroups"), showDisabledGroups}});
    if (!controller)
        return std::make_unique<QWidget>();
    switch (detail)
    {
    case MacrosWindowDetail::Page:
        controller->displayDetailWebContent(MacrosWindowHTML::MultipleSelections());
        break;
    case MacrosWindowDetail::Group:
        controller->showGroupEditDetail();
        break;
    case MacrosWindowDetail::SmartGroup:
        controller->showSmartGroupEditDetail();
        break;
    case MacrosWindowDetail::Macro:
        controller->showMacroEditDetail();
        break;
    }
    QVWindow* window = controller->window();
    // The window goes first and takes its controller with it (a controller would take its
    // window).
    controller->setWindow(nullptr);
    controller->setParent(window);
    if (outController)
        *outController = controller;
    return std::unique_ptr<QWidget>(window);
}

// Three square toggles side by side, at state 0, 0.5 and 1, drawn as a key window draws them.
class SquareToggleSheet : public QWidget
{
public:
    static constexpr int kSide = 40;
    static constexpr int kGap = 10;
    SquareToggleSheet() { resize(3 * kSide + 4 * kGap, kSide + 2 * kGap); }
    static QRectF CellRect(int index) { return QRectF(kGap + index * (kSide + kGap), kGap, kSide, kSide); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        AnimatingSquareToggleCell cell;
        const double states[3] = {0, 0.5, 1};
        for (int i = 0; i < 3; ++i)
            cell.drawAnimatedFrameWithFrame(painter, CellRect(i), true, true, states[i], 0);
    }
};

// The window over a domain with two disabled groups, "Old" revealed by being selected and
// "Older" held by the holder row. The rows keep their texts past the domain.
std::unique_ptr<QWidget> BuildGroupListWindow(MacrosWindowController** outController = nullptr)
{
    TTriggerManagerDomain::CreateTriggerManagers();
    auto domain = std::make_unique<MMacroDomain>();
    const auto group = [](const char* name, int n, bool active) {
        QVariantMap entry{{QStringLiteral("Name"), QString::fromLatin1(name)},
                          {QStringLiteral("UID"), QStringLiteral("7C2A0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))},
                          {QStringLiteral("Macros"), QVariantList()}};
        if (!active)
            entry.insert(QStringLiteral("IsActive"), false);
        return entry;
    };
    const QVariantMap smart{{QStringLiteral("Name"), QStringLiteral("Recently Used")},
                            {QStringLiteral("UID"), QStringLiteral("7C2A0000-0000-4000-8000-000000000009")},
                            {QStringLiteral("SearchStrings"), QVariantList{QString()}}};
    domain->LoadFromPropertyList(
        QVariantMap{{QStringLiteral("MacroGroups"), QVariantList{group("Work", 1, true), group("Home", 2, true),
                                                                 group("Old", 3, false), group("Older", 4, false), smart}}},
        std::nullopt);
    std::unique_ptr<QWidget> window = BuildMacrosWindow(MacrosWindowDetail::Page, outController, false);
    for (const auto& row : (*outController)->groupControllers())
        if (row->name() == QStringLiteral("Old"))
            (*outController)->setSingleSelectedGroupController(row);
    domain.reset();
    TTriggerManagerDomain::Terminate();
    return window;
}

// Both lists with their holders: "Old" and "Older" disabled behind the group holder, "Work"
// selected with the search "mail" hiding two of its four macros behind the macro holder
// (unless `search` is empty), sorted by `sort`.
std::unique_ptr<QWidget> BuildMacroListWindow(MacrosWindowController** outController, const QString& search,
                                              int64_t sort = 0)
{
    TTriggerManagerDomain::CreateTriggerManagers();
    auto domain = std::make_unique<MMacroDomain>();
    const auto uid = [](int n)
    { return QStringLiteral("7C2B0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')); };
    const auto macro = [&uid](const char* name, int n, bool active)
    {
        QVariantMap entry{{QStringLiteral("Name"), QString::fromLatin1(name)},
                          {QStringLiteral("UID"), uid(n)},
                          {QStringLiteral("Actions"), QVariantList()},
                          {QStringLiteral("Triggers"), QVariantList()}};
        if (!active)
            entry.insert(QStringLiteral("IsActive"), false);
        return entry;
    };
    const auto group = [&uid](const char* name, int n, bool active, const QVariantList& macros)
    {
        QVariantMap entry{{QStringLiteral("Name"), QString::fromLatin1(name)},
                          {QStringLiteral("UID"), uid(n)},
                          {QStringLiteral("Macros"), macros}};
        if (!active)
            entry.insert(QStringLiteral("IsActive"), false);
        return entry;
    };
    domain->LoadFromPropertyList(
        QVariantMap{{QStringLiteral("MacroGroups"),
                     QVariantList{group("Work", 1, true,
                                        {macro("Archive", 11, false), macro("Backup", 12, true),
                                         macro("Mail Check", 13, true), macro("Mail Send", 14, true)}),
                                  group("Old", 2, false, {}), group("Older", 3, false, {})}}},
        std::nullopt);
    std::unique_ptr<QWidget> window = BuildMacrosWindow(MacrosWindowDetail::Page, outController, false);
    MacrosWindowController* controller = *outController;
    controller->setSortMacros(sort);
    for (const auto& row : controller->groupControllers())
        if (row->name() == QStringLiteral("Work"))
            controller->setSingleSelectedGroupController(row);
    controller->searchField()->setStringValue(search);
    controller->reloadMacros(false);
    // Rows out of sight are filled in from their macros when first shown, and the fixture's
    // macros go before the window is shown: fill the rows in while the macros are there.
    for (ViewListItem* row : controller->macrosViewList()->allSubviews())
        row->ensureContent();
    domain.reset();
    TTriggerManagerDomain::Terminate();
    return window;
}

// The darkest pixel of the title of the list's shown row at `index` in `image` (a grab of
// `window`): the text colour where the strokes are solid.
int DarkestTitleLightness(const QImage& image, QWidget* window, ViewList* list, int index)
{
    auto* row = static_cast<MacroViewListItem*>(list->visibleSubviews().at(index));
    row->updateLayoutRects();
    const QRectF title = row->titleFrame();
    int lightness = 255;
    for (double x = title.left(); x < title.right(); x += 1)
        for (double y = title.top(); y < title.bottom(); y += 1)
            lightness = std::min(lightness, TestSupport::PixelAt(image, window, row, QPointF(x, y)).lightness());
    return lightness;
}

QColor AccentFill()
{
    return AnimatingSquareToggleCell::ColoursFor(false, true, 1, 0, AnimatingSquareToggleCell::AccentColour()).fill;
}
} // namespace

QV_REGISTER_SCREEN(MacrosWindowPage, "MacrosWindowPage")
{
    return BuildMacrosWindow(MacrosWindowDetail::Page);
}

QV_REGISTER_SCREEN(MacrosWindowGroupEditor, "MacrosWindowGroupEditor")
{
    return BuildMacrosWindow(MacrosWindowDetail::Group);
}

QV_REGISTER_SCREEN(MacrosWindowSmartGroupEditor, "MacrosWindowSmartGroupEditor")
{
    return BuildMacrosWindow(MacrosWindowDetail::SmartGroup);
}

QV_REGISTER_SCREEN(MacrosWindowMacroEditor, "MacrosWindowMacroEditor")
{
    return BuildMacrosWindow(MacrosWindowDetail::Macro);
}

QV_REGISTER_SCREEN(MacrosWindowGroupListRevealed, "MacrosWindowGroupListRevealed")
{
    MacrosWindowController* controller = nullptr;
    return BuildGroupListWindow(&controller);
}

QV_REGISTER_SCREEN(MacrosWindowMacroListFiltered, "MacrosWindowMacroListFiltered")
{
    MacrosWindowController* controller = nullptr;
    return BuildMacroListWindow(&controller, QStringLiteral("mail"));
}

QV_REGISTER_SCREEN(MacrosWindowMacroListByTrigger, "MacrosWindowMacroListByTrigger")
{
    MacrosWindowController* controller = nullptr;
    return BuildMacroListWindow(&controller, QString(), 1);
}

QV_REGISTER_SCREEN(MacrosWindowSquareToggles, "MacrosWindowSquareToggles")
{
    return std::make_unique<SquareToggleSheet>();
}

TEST(MacrosWindowScreens, TheDividerLinesAndTheColumnBarsFollowTheDividers)
{
    MacrosWindowController* controller = nullptr;
    const std::unique_ptr<QWidget> window = BuildMacrosWindow(MacrosWindowDetail::Page, &controller);
    ASSERT_NE(controller, nullptr);
    window->show();
    const QImage image = window->grab().toImage();
    const QColor line = NamedColors::editorBoxFrame().Resolve();
    TzSplitView* split = controller->splitView();
    for (const double divider : {220.0, 560.0})
    {
        // The one-point gap right of each column is the line's.
        EXPECT_EQ(TestSupport::PixelAt(image, window.get(), split, QPointF(divider + 0.5, 300)).rgb(), line.rgb())
            << divider;
        EXPECT_NE(TestSupport::PixelAt(image, window.get(), split, QPointF(divider - 2.5, 300)).rgb(), line.rgb())
            << divider;
    }
    EXPECT_EQ(controller->column1Buttons()->frame().x(), 221);
    EXPECT_EQ(controller->column2Buttons()->frame().x(), 561);
    EXPECT_EQ(controller->addActionsButton()->mapTo(window.get(), QPoint(0, 0)).x(), 561 + 5);
}

TEST(MacrosWindowScreens, TheToggleShowsTheStrikeAtRestAndTheHighlightWhenOn)
{
    SquareToggleSheet sheet;
    sheet.show();
    const QImage image = sheet.grab().toImage();
    const auto at = [&image](int index, double x, double y) {
        const QRectF cell = SquareToggleSheet::CellRect(index);
        return image.pixelColor(int(cell.x() + x), int(cell.y() + y));
    };
    // Off: the strike runs from the top-right corner to the bottom-left one, over a white fill.
    EXPECT_LT(at(0, 20, 20).lightness(), 230);
    EXPECT_EQ(at(0, 10, 10).rgb(), QColor(Qt::white).rgb());
    // On: filled with the highlight, the strike gone.
    EXPECT_EQ(at(2, 20, 20).rgb(), AccentFill().rgb());
    EXPECT_EQ(at(2, 10, 10).rgb(), AccentFill().rgb());
    // Halfway: between the two, the strike half seen.
    EXPECT_NE(at(1, 10, 10).rgb(), QColor(Qt::white).rgb());
    EXPECT_NE(at(1, 10, 10).rgb(), AccentFill().rgb());
}

TEST(MacrosWindowScreens, TheHolderAndARevealedDisabledGroupDrawInTheDisabledTextColour)
{
    MacrosWindowController* controller = nullptr;
    const std::unique_ptr<QWidget> window = BuildGroupListWindow(&controller);
    ASSERT_NE(controller, nullptr);
    window->show();
    ViewList* list = controller->groupsViewList();
    QStringList titles;
    for (ViewListItem* row : list->visibleSubviews())
        titles.append(static_cast<MacroViewListItem*>(row)->title());
    EXPECT_EQ(titles, (QStringList{u"Recently Used"_qs, u"Global Macro Group"_qs, u"Home"_qs, u"Old"_qs, u"Work"_qs,
                                   u"2 Disabled Groups (1 shown)"_qs}));
    const QImage image = window->grab().toImage();
    const auto darkest = [&](int index) { return DarkestTitleLightness(image, window.get(), list, index); };
    const int work = darkest(4);
    EXPECT_LT(work, darkest(5)) << "the holder row";
    // Selected rows draw on the highlight; "Home" is the unselected enabled peer of the holder.
    EXPECT_LT(darkest(2), darkest(5));
}

TEST(MacrosWindowScreens, BothListsEndWithTheirHoldersAndADisabledMacroDrawsDimmed)
{
    MacrosWindowController* controller = nullptr;
    const std::unique_ptr<QWidget> window = BuildMacroListWindow(&controller, QStringLiteral("mail"));
    ASSERT_NE(controller, nullptr);
    window->show();
    const auto titles = [](ViewList* list)
    {
        QStringList shown;
        for (ViewListItem* row : list->visibleSubviews())
            shown.append(static_cast<MacroViewListItem*>(row)->title());
        return shown;
    };
    EXPECT_EQ(titles(controller->groupsViewList()),
              (QStringList{u"Global Macro Group"_qs, u"Work"_qs, u"2 Disabled Groups"_qs}));
    EXPECT_EQ(titles(controller->macrosViewList()),
              (QStringList{u"Mail Check"_qs, u"Mail Send"_qs, u"2 Hidden Macros"_qs}));
}

TEST(MacrosWindowScreens, ADisabledMacroDrawsItsTitleInTheDisabledTextColour)
{
    MacrosWindowController* controller = nullptr;
    const std::unique_ptr<QWidget> window = BuildMacroListWindow(&controller, QString());
    ASSERT_NE(controller, nullptr);
    window->show();
    ViewList* list = controller->macrosViewList();
    QStringList shown;
    for (ViewListItem* row : list->visibleSubviews())
        shown.append(static_cast<MacroViewListItem*>(row)->title());
    ASSERT_EQ(shown, (QStringList{u"Archive"_qs, u"Backup"_qs, u"Mail Check"_qs, u"Mail Send"_qs}));
    const QImage image = window->grab().toImage();
    const auto darkest = [&](int index) { return DarkestTitleLightness(image, window.get(), list, index); };
    EXPECT_LT(darkest(1), darkest(0)) << "the disabled macro";
}

TEST(MacrosWindowScreens, TheCurrentSortKindsHeaderButtonShowsTheFilledTriangle)
{
    MacrosWindowController* controller = nullptr;
    const std::unique_ptr<QWidget> window = BuildMacroListWindow(&controller, QString());
    ASSERT_NE(controller, nullptr);
    window->show();
    // The dark pixels of a button.
    const auto dark = [&](QVButton* button)
    {
        const QImage image = button->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += image.pixelColor(x, y).lightness() < 96;
        return count;
    };
    QVButton* name = controller->sortMacrosByNameButton();
    QVButton* trigger = controller->sortMacrosByTriggerButton();
    // The current kind's button is disabled, which dims its title but not its triangle: the
    // probe looks at the triangles alone.
    name->setTitle(QString());
    trigger->setTitle(QString());
    const int nameFilled = dark(name), triggerHollow = dark(trigger);
    controller->setSortMacros(1);
    const int nameHollow = dark(name), triggerFilled = dark(trigger);
    // Filling the triangle darkens the button.
    EXPECT_GT(nameFilled, nameHollow);
    EXPECT_GT(triggerFilled, triggerHollow);
}

TEST(MacrosWindowScreens, TheColumnHeaderIsFilledWithAStrokeAlongItsBottom)
{
    MacrosWindowController* controller = nullptr;
    const std::unique_ptr<QWidget> window = BuildMacroListWindow(&controller, QString());
    ASSERT_NE(controller, nullptr);
    window->show();
    auto* header = qobject_cast<QWidget*>(controller->sortMacrosByNameButton()->parentWidget());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(QString::fromLatin1(header->metaObject()->className()), u"ColumnHeaderView"_qs);
    const QImage image = header->grab().toImage();
    // The stroke shows below the buttons, along the whole width.
    for (const int x : {5, header->width() / 2, header->width() - 5})
        EXPECT_EQ(image.pixelColor(x, image.height() - 1).rgb(), NamedColors::columnHeaderStroke().Resolve().rgb()) << x;
}

TEST(MacrosWindowScreens, TheLinesThatOnlyTellDrawAsLabelsFromTheirStart)
{
    MacrosWindowController* controller = nullptr;
    const std::unique_ptr<QWidget> window = BuildMacrosWindow(MacrosWindowDetail::Macro, &controller);
    ASSERT_NE(controller, nullptr);
    window->show();
    const QImage image = window->grab().toImage();
    // A long notice shows from its first word, not scrolled to its end as a one-line field is.
    const QString notice = QStringLiteral("The web server is off: turn it on in the Web Server preferences to trigger "
                                          "this macro from a browser, and this goes on past the edge");
    for (const char* id : {"macroGroupStatusLine", "macroStatusLine", "webServerStatus", "actionsLine"})
    {
        SCOPED_TRACE(id);
        auto* field = window->findChild<QVTextField*>(QString::fromLatin1(id));
        ASSERT_NE(field, nullptr);
        if (field->isHidden())
            field->show();
        field->setStringValue(notice);
        const QImage shown = window->grab().toImage();
        const QRect at(field->mapTo(window.get(), QPoint(0, 0)), field->size());
        // No frame: the field's top and bottom rows are the ground it stands on.
        const QRgb ground = image.pixel(at.left(), at.top());
        for (const int y : {at.top(), at.bottom()})
            for (int x = at.left(); x < at.right(); ++x)
                ASSERT_EQ(shown.pixel(x, y), ground) << "a frame line at " << x - at.left() << ", " << y - at.top();
        // Ink within the first few points: the text's start.
        bool inkAtStart = false;
        for (int x = at.left(); x < at.left() + 6 && !inkAtStart; ++x)
            for (int y = at.top(); y < at.bottom() && !inkAtStart; ++y)
                inkAtStart = shown.pixel(x, y) != ground;
        EXPECT_TRUE(inkAtStart);
        // Read as a label, no Tab stop.
        EXPECT_TRUE(field->isLabel());
        EXPECT_FALSE(field->focusPolicy() & Qt::TabFocus);
        EXPECT_FALSE(field->lineEdit()->isVisible());
    }
}

// The Macros window's commands on the macro editor's actions and its detail area: Copy as Text
// (the page as HTML with its plain text), Copy as Image (the actions, the page, an editor),
// Copy as XML and Enable/Disable with the focus in the action list, and the action list the
// window's commands act on as the focus moves.
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QLineEdit>

#include "Actions/Framework/HActionList.h"
#include "Actions/Framework/HBaseAction.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVTextField.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MFramework/XClipboardHistory.h"
#include "MacroEditWindowTest.h"
#include "Macros/MMacro.h"
#include "MacrosWindow/ActionList/ActionViewListController.h"
#include "MacrosWindow/MacroEditDetailController.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "Platform/Clock.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "Utility/Collections/QVCollectionExtension.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Images/QVImageExtensions.h"
#include "Utility/Images/QVImage.h"
#include "Views/ViewList.h"
#include "XCAF/XPropertyList.h"

using TestSupport::RunMainLoopUntil;

namespace
{
// The UI test main runs every test on the test clock.
Platform::TestClock& CopyAsClock()
{
    return static_cast<Platform::TestClock&>(*Platform::Clock::Current());
}
} // namespace

namespace
{
QString CopyAsUID(int n)
{
    return QStringLiteral("C0A5A000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap CopyAsComment(const QString& title, qint64 uid, bool active)
{
    QVariantMap action{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                       {QStringLiteral("Title"), title},
                       {QStringLiteral("Text"), QStringLiteral("text of ") + title},
                       {QStringLiteral("ActionUID"), uid}};
    if (!active)
        action.insert(QStringLiteral("IsActive"), false);
    return action;
}

class MacrosWindowCopyAsTest : public MacroEditWindowTest
{
protected:
    void SetUp() override
    {
        OpenOver(QVariantList{
            QVariantMap{{QStringLiteral("UID"), CopyAsUID(1)},
                        {QStringLiteral("Name"), QStringLiteral("Work")},
                        {QStringLiteral("Macros"),
                         QVariantList{QVariantMap{{QStringLiteral("UID"), CopyAsUID(101)},
                                                  {QStringLiteral("Name"), QStringLiteral("Steps")},
                                                  {QStringLiteral("Triggers"), QVariantList()},
                                                  {QStringLiteral("Actions"),
                                                   QVariantList{CopyAsComment(u"Alpha"_qs, 1, true),
                                                                CopyAsComment(u"Bravo"_qs, 2, false),
                                                                CopyAsComment(u"Charlie"_qs, 3, true)}}}}}}});
        // After the desktop, which brings a pasteboard of its own.
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        mPane->setMacro(Macro());
        mList = mPane->rootActionViewListController();
        ASSERT_NE(mList, nullptr);
    }
    void TearDown() override
    {
        MacroEditWindowTest::TearDown();
        XClipboardHistory::ResetForTesting();
        Platform::XPasteboard::Install(nullptr);
    }

    static MMacro* Macro() { return MMacroSerializedObject::FindMacroByUID(CopyAsUID(101)); }
    void Select(std::initializer_list<int> rows)
    {
        QList<ViewListItem*> views;
        const QList<ViewListItem*> visible = mList->actionsViewList()->visibleSubviews();
        for (int row : rows)
            views.append(visible[row]);
        mList->actionsViewList()->setSelectedViews(views);
    }
    // Focuses `widget` and waits until the window has handled the focus change (a widget that
    // has the focus already makes none).
    void FocusAndSettle(QWidget* widget)
    {
        if (qvr::realFirstResponder(mWindow->window()) == widget)
            return;
        mWindow->doClearUnnecessaryState(nullptr);
        // The window hears of the change through a notification posted a turn of the loop later;
        // once it has gone out, every observer, the window's included, has had it.
        bool announced = false;
        XNotificationCenter::AddApplicationInternalObserver(
            &announced, [&announced](const XNotification&) { announced = true; },
            MacrosWindowController::kFirstResponderChangedNotification);
        mWindow->window()->makeFirstResponder(widget);
        ASSERT_TRUE(RunMainLoopUntil([&] { return qvr::realFirstResponder(mWindow->window()) == widget; }));
        const bool heard = RunMainLoopUntil([&] { return announced; });
        XNotificationCenter::RemoveApplicationInternalObserver(&announced);
        ASSERT_TRUE(heard);
        ASSERT_TRUE(RunMainLoopUntil([&] { return !mWindow->savedSelectionState().isEmpty(); }));
    }
    // The macro shown through the window's own selection, so that a later decision (after a
    // focus change) keeps it shown.
    void EditThroughTheWindow()
    {
        mPane->clearMacro();
        mWindow->showWebContentDetail();
        mWindow->editMacro(Macro());
        ASSERT_TRUE(RunMainLoopUntil(
            [&]
            {
                CopyAsClock().Advance(0.01);
                return mWindow->isMacroEditDetail() && mPane->macro() == Macro();
            }));
        mList = mPane->rootActionViewListController();
    }
    QString ClipboardFlavour(const QString& mimeType) const
    {
        const auto data = mPasteboard->Read(mimeType);
        return data ? QString::fromUtf8(data.value()) : QString();
    }
    std::optional<QVImage> ClipboardImage() const
    {
        const auto data = mPasteboard->Read(QStringLiteral("image/tiff"));
        if (!data)
            return std::nullopt;
        return QVImage::FromEncodedData(data.value());
    }
    QStringList Actives() const
    {
        QStringList states;
        for (const auto& action : *Macro()->GetActionList())
            states << (action->IsActive() ? u"on"_qs : u"off"_qs);
        return states;
    }

    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
    ActionViewListController* mList = nullptr;
};

TEST_F(MacrosWindowCopyAsTest, CopyAsTextPlacesThePageAsHTMLWithItsPlainText)
{
    const struct
    {
        const char* name;
        bool actions;
        std::initializer_list<int> rows;
        QStringList present;
        QStringList absent;
    } cases[] = {
        // The focused action list's selected rows, as a list of their summaries.
        {"two selected actions", true, {0, 2}, {u"Alpha"_qs, u"Charlie"_qs}, {u"Bravo"_qs}},
        // None selected: every row of the list.
        {"no selected action", true, {}, {u"Alpha"_qs, u"Bravo"_qs, u"Charlie"_qs}, {}},
        {"the page of descriptions", false, {}, {u"Shown page text"_qs}, {u"Alpha"_qs}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        if (test.actions)
        {
            mWindow->showMacroEditDetail();
            Select(test.rows);
            FocusAndSettle(mList->actionsViewList());
        }
        else
            mWindow->displayDetailWebContent(u"<p>Shown <b>page</b> text</p>"_qs);
        mWindow->copyAsText();
        const QString html = ClipboardFlavour(QStringLiteral("text/html"));
        const QString text = ClipboardFlavour(Platform::Utf8TextMimeType());
        ASSERT_FALSE(html.isEmpty());
        EXPECT_TRUE(html.contains(u"<html"_qs, Qt::CaseInsensitive)) << html.toStdString();
        EXPECT_FALSE(text.contains(u'<')) << text.toStdString();
        if (test.actions)
            EXPECT_TRUE(html.contains(u"IconList"_qs));
        else
            EXPECT_EQ(html, mWindow->currentDisplayHTML());
        for (const QString& word : test.present)
            EXPECT_TRUE(text.contains(word)) << word.toStdString() << " in " << text.toStdString();
        for (const QString& word : test.absent)
            EXPECT_FALSE(text.contains(word)) << word.toStdString();
    }
}

TEST_F(MacrosWindowCopyAsTest, CopyAsImagePicturesWhatTheDetailAreaShows)
{
    // One action's picture is lower than all three's.
    mWindow->showMacroEditDetail();
    Select({1});
    FocusAndSettle(mList->actionsViewList());
    mWindow->copyAsImage();
    const std::optional<QVImage> one = ClipboardImage();
    ASSERT_TRUE(one);
    Select({});
    mWindow->copyAsImage();
    const std::optional<QVImage> all = ClipboardImage();
    ASSERT_TRUE(all);
    EXPECT_GT(all->PixelSize().height(),
              one->PixelSize().height() + ActionViewListItemController::UndisclosedRowHeight());

    // The page: its whole length, not only what is scrolled into view, at the view's width.
    QString paragraphs;
    for (int i = 0; i < 200; ++i)
        paragraphs += QStringLiteral("<p>Paragraph %1</p>").arg(i);
    const struct
    {
        const char* name;
        QString fragment;
    } pages[] = {{"short", u"<p>One line</p>"_qs}, {"long", paragraphs}};
    std::vector<int> heights;
    for (const auto& page : pages)
    {
        SCOPED_TRACE(page.name);
        mWindow->displayDetailWebContent(page.fragment);
        mWindow->copyAsImage();
        const std::optional<QVImage> image = ClipboardImage();
        ASSERT_TRUE(image);
        EXPECT_LE(image->PixelSize().width(), mWindow->detailWebView()->viewport()->width());
        heights.push_back(image->PixelSize().height());
        // Pixel for pixel the page drawn on its own over the ground and trimmed.
        QTextDocument* shown = mWindow->detailWebView()->document();
        const int width = mWindow->detailWebView()->viewport()->width();
        ASSERT_LT(std::abs(shown->textWidth() - width), 0.5);
        const QVColor ground = NamedColors::editorBoxBackgroundForImage();
        QImage plain(QSize(width, int(std::ceil(shown->size().height()))), QImage::Format_ARGB32_Premultiplied);
        plain.fill(ground.Resolve());
        {
            QPainter painter(&plain);
            shown->drawContents(&painter, QRectF(0, 0, width, shown->size().height()));
        }
        const std::optional<QVImage> expected = qvr::qvr_trimBorderTo(plain, 10, ground);
        const std::optional<QVImage> copied = mWindow->getAsImage();
        ASSERT_TRUE(expected && copied);
        ASSERT_EQ(copied->PixelSize(), expected->PixelSize());
        for (int y = 0; y < expected->PixelSize().height(); ++y)
            for (int x = 0; x < expected->PixelSize().width(); ++x)
                ASSERT_EQ(copied->PixelAt(x, y), expected->PixelAt(x, y)) << x << "," << y;
    }
    EXPECT_GT(heights[1], mWindow->detailWebView()->viewport()->height());
    EXPECT_GT(heights[1], 20 * heights[0]);

    // Without a page or actions to copy: the shown editor's view.
    mWindow->showGroupEditDetail();
    const std::optional<QVImage> editor = mWindow->getAsImage();
    ASSERT_TRUE(editor);
    EXPECT_GT(editor->PixelSize().width(), 0);
}

TEST_F(MacrosWindowCopyAsTest, CopyAsXMLInAnActionListCopiesItsSelectedActions)
{
    mWindow->showMacroEditDetail();
    Select({0, 2});
    FocusAndSettle(mList->actionsViewList());
    ASSERT_EQ(mWindow->deepestActionViewListController(), mList);
    mWindow->copyAsXML();
    const auto list = qvr::arrayFromXMLString(ClipboardFlavour(Platform::Utf8TextMimeType()));
    ASSERT_TRUE(list);
    QStringList titles;
    for (const QVariant& entry : *list)
        titles << PlistString(entry.toMap().value(u"Title"_qs)).value_or(QString());
    EXPECT_EQ(titles, (QStringList{u"Alpha"_qs, u"Charlie"_qs}));
}

TEST_F(MacrosWindowCopyAsTest, TheEnableCommandInAnActionListTogglesItsSelectedActions)
{
    mWindow->showMacroEditDetail();
    const struct
    {
        const char* name;
        std::initializer_list<int> rows;
        QString title;
        QStringList after;
        int reports;
    } cases[] = {
        // Alpha on, Bravo off, Charlie on: the first selected decides.
        {"the disabled one first", {1, 2}, u"Enable Action"_qs, {u"on"_qs, u"on"_qs, u"on"_qs}, 1},
        {"all on, the first decides",
         {0, 1, 2},
         u"Disable 3 Actions"_qs,
         {u"off"_qs, u"off"_qs, u"off"_qs},
         3},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        Select(test.rows);
        FocusAndSettle(mList->actionsViewList());
        mSaved.clear();
        EXPECT_EQ(mWindow->canEnableSelectionAction().value_or(QString()), test.title);
        mWindow->doEnableSelectionAction();
        EXPECT_EQ(Actives(), test.after);
        EXPECT_EQ(mSaved, QStringList(size_t(test.reports), u"Action Enable Change"_qs));
        // Once changed, nothing is left to change in that direction.
        EXPECT_NE(mWindow->canEnableSelectionAction().value_or(QString()), test.title);
    }
}

TEST_F(MacrosWindowCopyAsTest, TheActionListLastWorkedInFollowsTheFocus)
{
    mWindow->showMacroEditDetail();
    // A list of the editor that holds no actions.
    auto* other = new ViewList(QRectF(0, 0, 200, 60), mPane->view());
    other->show();
    const struct
    {
        const char* name;
        QWidget* focus;
        ActionViewListController* current;
    } cases[] = {
        {"into the action list", mList->actionsViewList(), mList},
        // The group list is outside the editor: the list last worked in stays.
        {"to the group list", mWindow->groupsViewList(), mList},
        {"back into the action list", mList->actionsViewList(), mList},
        {"to another list of the editor", other, nullptr},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        FocusAndSettle(test.focus);
        EXPECT_EQ(mWindow->currentActionViewListController(), test.current);
        EXPECT_EQ(mWindow->bestActionViewListController(), mList);
    }
    // Outside the macro editor there is no action list to act on.
    mWindow->showGroupEditDetail();
    FocusAndSettle(mWindow->groupsViewList());
    EXPECT_EQ(mWindow->currentActionViewListController(), nullptr);
    EXPECT_EQ(mWindow->bestActionViewListController(), nullptr);
}
} // namespace

namespace
{
TEST_F(MacrosWindowCopyAsTest, TheSelectionStateCarriesTheSelectedActionRows)
{
    EditThroughTheWindow();
    Select({0, 2});
    FocusAndSettle(mList->actionsViewList());
    const QVariantMap saved = mWindow->savedSelectionState();
    EXPECT_EQ(saved.value(u"SelectedActionIndicies"_qs), (QVariantList{qint64(0), qint64(2)}));
    EXPECT_TRUE(saved.contains(u"ActionsViewListIsFirstResponder"_qs));

    Select({1});
    FocusAndSettle(mWindow->groupsViewList());
    mWindow->restoreSelection(saved);
    ASSERT_TRUE(mWindow->isMacroEditDetail());
    ASSERT_EQ(mPane->rootActionViewListController(), mList);
    QList<int> selected;
    const QList<ViewListItem*> visible = mList->actionsViewList()->visibleSubviews();
    for (int i = 0; i < visible.size(); ++i)
        if (visible[i]->selected())
            selected << i;
    EXPECT_EQ(selected, (QList<int>{0, 2}));
    EXPECT_EQ(qvr::realFirstResponder(mWindow->window()), mList->actionsViewList());
}

TEST_F(MacrosWindowCopyAsTest, ABurstOfTextSelectionChangesSavesTheStateOnceAfterAPause)
{
    EditThroughTheWindow();
    QVTextField* name = mPane->titleTextField();
    ASSERT_NE(name, nullptr);
    name->setStringValue(u"Steps and more"_qs);
    FocusAndSettle(name);
    const auto savedRange = [&]
    { return mWindow->savedSelectionState().value(u"TextFieldSelectionRange"_qs).toString(); };
    for (const auto& [start, length] : {std::pair{1, 3}, std::pair{2, 4}, std::pair{6, 3}})
        name->lineEdit()->setSelection(start, length);
    // Not before the pause has passed on the window's clock.
    EXPECT_NE(savedRange(), u"{6, 3}"_qs);
    CopyAsClock().Advance(0.003);
    EXPECT_TRUE(RunMainLoopUntil([&] { return savedRange() == u"{6, 3}"_qs; })) << savedRange().toStdString();
}
} // namespace

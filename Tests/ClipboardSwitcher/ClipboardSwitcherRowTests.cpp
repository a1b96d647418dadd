// The clipboard switcher's rows against a recording switcher: titles, the information line, dates,
// history marks and the spinner, renaming a named clipboard in place, widgets built only while the
// list shows a row and pooled when it stops, the row view's drawing, and the search filter.
#include <gtest/gtest.h>

#include <QFile>
#include <QPlainTextEdit>
#include <QTest>

#include "ClipboardRowTestSupport.h"
#include "Defines/LargeText.h"
#include "HIFramework/QVTextView.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/QVIconRegistry.h"
#include "Platform/Clock.h"
#include "LogTestSupport.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/StringSearcher.h"
#include "XCAF/XNotificationCenter.h"

using ClipboardRowTest::MakeSwitcher;
using ClipboardRowTest::ScopedHistory;

namespace ClipboardSwitcherRowTests
{
std::shared_ptr<XClipboardDataSet> Plain(const QString& text)
{
    return XClipboardDataSet::MakeShared(QVStyledText::FromPlain(text));
}

QDateTime UTC(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), Qt::UTC);
}

class HistoryRowTest : public testing::Test
{
protected:
    void SetUp() override { QV_REQUIRE_PRIVATE_BUS(); }
};

class NamedRowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        CSClipboardDomain::Start();
    }
    void TearDown() override { CSClipboardDomain::Stop(); }

    std::shared_ptr<CSClipboardDataSet> Insert(const QString& name, const QString& uid)
    {
        auto clip = CSClipboardDataSet::MakeShared(name, Plain(u"contents of "_qs + uid), uid);
        CSClipboardDomain::InsertClipDataSet(clip, QString());
        return clip;
    }
};

TEST_F(NamedRowTest, AnEmptyNameReadsUnknownAndRenamingToEmptyStoresIt)
{
    auto switcher = MakeSwitcher();
    const auto clip = Insert(QString(), u"UID-EMPTY"_qs);
    const auto row = switcher->AddNamed(clip);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->titleText(), u"UNKNOWN"_qs);
    EXPECT_EQ(row->viewListItemTypeAheadString(), u"UNKNOWN"_qs);

    row->titleChanged(QString());
    EXPECT_EQ(clip->GetDisplayName(), QString());
    EXPECT_EQ(row->titleText(), QString());

    // A named clipboard that left the store is renamed nowhere, even when another has its UID.
    CSClipboardDomain::DeleteClipDataSetAt(CSClipboardDomain::GetClipDataSetIndex(clip));
    const auto impostor = Insert(u"Other"_qs, u"UID-EMPTY"_qs);
    row->titleChanged(u"Renamed"_qs);
    EXPECT_EQ(impostor->GetDisplayName(), u"Other"_qs);
    EXPECT_EQ(clip->GetDisplayName(), QString());
    EXPECT_TRUE(TestSupport::LogLines().join(u'\n').contains(u"clip == i_displayView.csclipboardDataSet"_qs));
}

TEST_F(NamedRowTest, EscapeKeepsTheNameAndReturnSavesItFromTheSwitcherAndFocusesTheList)
{
    auto switcher = MakeSwitcher();
    const auto clip = Insert(u"Draft"_qs, u"UID-DRAFT"_qs);
    const auto row = switcher->AddNamed(clip);
    switcher->Relayout();
    ASSERT_TRUE(TestSupport::ActivateForTest(&switcher->window));
    ASSERT_TRUE(row->realised());

    row->doRename();
    ASSERT_TRUE(row->renaming());
    QPlainTextEdit* field = row->titleEditView()->textEdit();
    EXPECT_EQ(field->toPlainText(), u"Draft"_qs);
    EXPECT_TRUE(row->titleView()->isHidden());
    QTest::keyClicks(field, u"Scrap"_qs);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(row->renaming());
    EXPECT_EQ(clip->GetDisplayName(), u"Draft"_qs);
    EXPECT_FALSE(row->titleView()->isHidden());

    row->doRename();
    QTest::keyClicks(field, u"Final"_qs);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(row->renaming());
    EXPECT_EQ(clip->GetDisplayName(), u"Final"_qs);
    EXPECT_EQ(row->titleView()->stringValue(), u"Final"_qs);
    EXPECT_EQ(switcher->window.firstResponder(), switcher->list);
    // Saved to the store's file, under the new name.
    const auto saved = [](const QString& name) {
        QFile file(CSClipboardDomain::FilePath());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = file.read(1 << 20);
        const QByteArray utf16(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
        return bytes.contains(name.toUtf8()) || bytes.contains(utf16);
    };
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return saved(u"Final"_qs); }));
}

TEST_F(HistoryRowTest, TheInformationLineNumbersRowsAndDatesThem)
{
    auto switcher = MakeSwitcher();
    struct Case
    {
        QDateTime date;
        bool dash;
    };
    const Case cases[] = {
        {UTC(2015, 6, 1), true},
        {UTC(2016, 1, 3, 11), true},
        {UTC(2016, 1, 3, 12), false},
        {UTC(2024, 5, 17), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const QString text = ClipboardSwitcherViewListItemController::stringForDate(c.date);
        EXPECT_EQ(text == u"-"_qs, c.dash) << text.toStdString();
        if (!c.dash)
        {
            EXPECT_TRUE(text.contains(QString::number(c.date.date().year()))) << text.toStdString();
        }
    }

    const ScopedHistory history({u"c"_qs, u"b"_qs, u"a"_qs});
    XClipboardHistory::Get(0)->SetDate(UTC(2015, 1, 1));
    switcher->AddWholeHistory();
    switcher->Relayout();
    ASSERT_TRUE(TestSupport::ActivateForTest(&switcher->window));
    EXPECT_EQ(switcher->rows[0]->indexText(), u"System Clipboard"_qs);
    EXPECT_EQ(switcher->rows[1]->indexText(), u"1"_qs);
    EXPECT_EQ(switcher->rows[2]->indexText(), u"2"_qs);
    EXPECT_EQ(switcher->rows[0]->dateText(), u"-"_qs);
    ASSERT_TRUE(switcher->rows[1]->indexInfoView());
    EXPECT_EQ(switcher->rows[1]->indexInfoView()->stringValue(), u"1"_qs);

    // The line off: labels hidden and the row shorter by the line.
    const double withInfo = switcher->rows[0]->view()->frame().height();
    switcher->info = false;
    switcher->rows[0]->infoDisplayedChanged();
    EXPECT_TRUE(switcher->rows[0]->indexInfoView()->isHidden());
    EXPECT_LT(switcher->rows[0]->view()->frame().height(), withInfo);
}

TEST_F(HistoryRowTest, LaysOutByTheRulesAndSetsItsHeightOnlyByAQuarterPoint)
{
    ASSERT_EQ(LargeText::Get(), 11);
    auto switcher = MakeSwitcher();
    switcher->info = false;
    const ScopedHistory history({u"one line"_qs});
    const auto row = switcher->AddHistory(XClipboardHistory::Get(0), 0);
    const auto layout = row->layoutForWidth(480);
    EXPECT_EQ(layout.appIcon, QRectF(10, 10, 16, 16));
    EXPECT_EQ(layout.kindIcon, QRectF(30, 10, 16, 16));
    EXPECT_EQ(layout.gear, QRectF(480 - 7 - 16, 10, 16, 16));
    EXPECT_EQ(layout.spinner, QRectF(480 - 30 - 16, 10, 16, 16));
    EXPECT_DOUBLE_EQ(layout.preview.x(), 50);
    EXPECT_DOUBLE_EQ(layout.preview.y(), 8);
    EXPECT_DOUBLE_EQ(layout.preview.width(), 480 - 50 - (16 + 10 + 4));
    // A line is at least as tall as the kind icon; an empty preview would take the icon's height.
    const double line = row->displayContent().desiredSize().height();
    EXPECT_GE(line, 16);
    EXPECT_DOUBLE_EQ(layout.preview.height(), line);
    EXPECT_DOUBLE_EQ(layout.bottom, 8 + line + 8);
    EXPECT_DOUBLE_EQ(row->view()->frame().height(), std::round(8 + line + 8));

    // A tall text is capped at 150 points.
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("line %1").arg(i);
    row->setXclipboardDataSet(Plain(lines.join(u'\n')));
    EXPECT_DOUBLE_EQ(row->layoutForWidth(480).preview.height(), 150);
    EXPECT_DOUBLE_EQ(row->view()->frame().height(), 8 + 150 + 8);

    // Under a quarter point of difference the row keeps its height.
    row->view()->setFrameSize(QSizeF(480, 166.2));
    row->layoutViews();
    EXPECT_DOUBLE_EQ(row->view()->frame().height(), 166.2);
    row->view()->setFrameSize(QSizeF(480, 166.25));
    row->layoutViews();
    EXPECT_DOUBLE_EQ(row->view()->frame().height(), 166);
}

TEST_F(HistoryRowTest, SendMarksAndTheSpinnerFollowTheHistoryMarks)
{
    auto switcher = MakeSwitcher();
    const ScopedHistory history({u"sent"_qs});
    const auto row = switcher->AddHistory(XClipboardHistory::Get(0), 0);
    switcher->Relayout();
    ASSERT_TRUE(TestSupport::ActivateForTest(&switcher->window));
    ASSERT_TRUE(row->realised());
    struct Case
    {
        bool sending, sendingNow, sent, failed, received;
        const char16_t* mark;
        bool spinner;
    };
    const Case cases[] = {
        {false, false, false, false, false, u"", false},
        {true, false, false, false, false, u"\u27B9", false},
        {false, false, false, false, true, u"\u2709", false},
        {false, false, true, false, false, u"\u279A", false},
        {true, false, true, true, true, u"!", false},
        {true, true, false, true, false, u"", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.mark).toStdString());
        row->setSending(c.sending);
        row->setSendingNow(c.sendingNow);
        row->setSent(c.sent);
        row->setSendingFailed(c.failed);
        row->setReceived(c.received);
        EXPECT_EQ(row->sendMarkText(), QString::fromUtf16(c.mark));
        EXPECT_EQ(row->sendMarkFailed(), c.failed && !c.sendingNow);
        EXPECT_EQ(row->spinnerRunning(), c.spinner);
        EXPECT_EQ(row->sendStateView()->isHidden(), QString::fromUtf16(c.mark).isEmpty());
        EXPECT_EQ(row->sendingNowView()->isHidden(), !c.spinner);
    }

    // A batch of marks from the history draws the mark once; the favourite turns the gear.
    XClipboardHistory::SetFavorite(XClipboardHistory::Get(0), true);
    const int before = row->displayStateCount();
    row->setDisplayStateFromHistoryIndex(0);
    EXPECT_EQ(row->displayStateCount() - before, 1);
    EXPECT_TRUE(row->favorite());
    EXPECT_EQ(row->gearExtraState(), 2);
    row->setFavorite(true);
    EXPECT_EQ(row->gearExtraState(), 2);
    row->setFavorite(false);
    EXPECT_EQ(row->gearExtraState(), 0);
}

TEST_F(HistoryRowTest, WidgetsExistOnlyWhileTheListShowsTheRowAndPooledLabelsKeepOnlyTheirText)
{
    auto switcher = MakeSwitcher(200);
    QStringList texts;
    for (int i = 0; i < 60; ++i)
        texts << QStringLiteral("entry %1").arg(i);
    const ScopedHistory history(texts);
    switcher->AddWholeHistory();
    ASSERT_EQ(switcher->rows.size(), 60u);
    switcher->Relayout();
    ASSERT_TRUE(TestSupport::ActivateForTest(&switcher->window));
    int realised = 0;
    for (const auto& row : switcher->rows)
    {
        realised += row->realised() ? 1 : 0;
        EXPECT_EQ(row->realised(), row->displayView() != nullptr);
        EXPECT_GT(row->view()->frame().height(), 0);
    }
    EXPECT_GT(realised, 0);
    EXPECT_LT(realised, 30);
    EXPECT_FALSE(switcher->rows.back()->realised());
    EXPECT_EQ(switcher->rows.back()->indexText(), u"59"_qs);

    // Scrolling to the end hands the first rows' labels and gears to the last rows.
    XiblessLabelView* firstDate = switcher->rows[0]->dateInfoView();
    firstDate->setColor(QColor(Qt::magenta));
    switcher->list->showViewListItem(switcher->rows.back()->view());
    EXPECT_FALSE(switcher->rows[0]->realised());
    EXPECT_TRUE(switcher->rows.back()->realised());
    bool reused = false;
    for (const auto& row : switcher->rows)
        if (row->realised() && row->dateInfoView() == firstDate)
        {
            reused = true;
            // Its text is the new row's; its other settings stay as they were.
            EXPECT_EQ(firstDate->stringValue(), row->dateText());
            EXPECT_EQ(firstDate->attributes()->foregroundColor->Resolve(), QColor(Qt::magenta));
            EXPECT_EQ(firstDate->parentWidget(), row->view());
        }
    EXPECT_TRUE(reused);
}

TEST_F(HistoryRowTest, TheRowViewFillsItsSelectionAboveTheDividerAndHandsTheColourOverOnce)
{
    auto switcher = MakeSwitcher();
    const ScopedHistory history({u"other"_qs, u"selected"_qs});
    switcher->AddWholeHistory();
    const auto row = switcher->rows[0];
    switcher->Relayout();
    ASSERT_TRUE(TestSupport::ActivateForTest(&switcher->window));
    ClipboardViewListItem* view = row->clipboardViewListItem();
    const double height = view->frame().height();
    const double width = view->frame().width();

    QImage shot = switcher->window.contentView()->grab().toImage();
    const QColor divider = NamedColors::csDivider().Resolve();
    EXPECT_EQ(TestSupport::PixelAt(shot, switcher->window.contentView(), view, QPointF(width / 2, height - 0.5)).rgb(),
              divider.rgb());
    EXPECT_NE(TestSupport::PixelAt(shot, switcher->window.contentView(), view, QPointF(10, height - 0.5)).rgb(),
              divider.rgb());
    EXPECT_NE(TestSupport::PixelAt(shot, switcher->window.contentView(), view, QPointF(width - 10, height - 0.5)).rgb(),
              divider.rgb());
    EXPECT_NE(TestSupport::PixelAt(shot, switcher->window.contentView(), view, QPointF(width / 2, height - 1.5)).rgb(),
              divider.rgb());

    switcher->list->setSingleSelectedView(view);
    switcher->window.makeFirstResponder(switcher->list);
    ASSERT_TRUE(row->clipboardViewListItem()->fillColor());
    const QColor fill = row->clipboardViewListItem()->fillColor()->Resolve();
    EXPECT_EQ(fill.rgb(), NamedColors::csBackgroundSelectedKey().Resolve().rgb());
    shot = switcher->window.contentView()->grab().toImage();
    EXPECT_EQ(TestSupport::PixelAt(shot, switcher->window.contentView(), view, QPointF(4, 4)).rgb(), fill.rgb());
    EXPECT_EQ(TestSupport::PixelAt(shot, switcher->window.contentView(), view, QPointF(4, height - 1.5)).rgb(), fill.rgb());
    EXPECT_NE(TestSupport::PixelAt(shot, switcher->window.contentView(), view, QPointF(4, height - 0.5)).rgb(), fill.rgb());

    // Drawing again in the same state hands nothing new to the preview.
    const int handovers = view->fillColorHandovers();
    (void)switcher->window.contentView()->grab();
    EXPECT_EQ(view->fillColorHandovers(), handovers);
    ASSERT_TRUE(row->displayView()->selectedBackgroundColor());
}

TEST_F(HistoryRowTest, ConcealedRowsKeepTheirSecretOutOfTypeAheadAndAccessibility)
{
    auto switcher = MakeSwitcher();
    const ScopedHistory history({u"hunter22"_qs});
    const auto secret = XClipboardHistory::Get(0);
    secret->SetConcealed(true);
    const auto row = switcher->AddHistory(secret, 0);
    EXPECT_FALSE(row->viewListItemTypeAheadString()->contains(u"nter"_qs));
    EXPECT_FALSE(row->viewListItemAccessibilityString()->contains(u"nter"_qs));
    EXPECT_EQ(row->viewListItemAccessibilityRoleDescription(), u"Clipboard"_qs);
    row->viewListItemDidOptionClick();
    EXPECT_EQ(row->displayContent().displayAttributedString()->String(), u"hunter22"_qs);
}

TEST_F(NamedRowTest, TheSearchMatchesNameAndTextAndMayAlwaysIncludeImages)
{
    auto switcher = MakeSwitcher();
    const auto text = switcher->AddNamed(Insert(u"Billing"_qs, u"UID-TEXT"_qs));
    text->setCsclipboardDataSet(CSClipboardDataSet::MakeShared(u"Billing"_qs, Plain(u"Invoice for March"_qs), u"UID-TEXT"_qs));
    QImage pixels(20, 20, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    const auto image = switcher->AddNamed(
        CSClipboardDataSet::MakeShared(u"Logo"_qs, XClipboardDataSet::MakeShared(*QVImage::FromQImage(pixels)), u"UID-IMAGE"_qs));
    struct Case
    {
        const char* search;
        bool images;
        int text;
        int image;
    };
    const Case cases[] = {
        {"", false, 0, 0},
        {"invoice", false, 0, 1},
        {"invoice", true, 0, 0},
        {"receipt", false, 1, 1},
        {"billing", false, 0, 1}, // the name is searched too
        {"logo", false, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.search);
        const StringSearcher searcher{QString::fromLatin1(c.search)};
        text->setDestinationIncludeStateBasedOnSearch(searcher, c.images);
        image->setDestinationIncludeStateBasedOnSearch(searcher, c.images);
        EXPECT_EQ(text->view()->destinationIncludeState(), c.text);
        EXPECT_EQ(image->view()->destinationIncludeState(), c.image);
    }
}

TEST_F(NamedRowTest, KindAndSourceIconsFollowTheContents)
{
    QImage pixels(8, 8, QImage::Format_ARGB32);
    pixels.fill(Qt::green);
    QVTextAttributes bold;
    bold.bold = true;
    auto file = std::make_shared<XClipboardDataSet>();
    file->InsertClipData(u"application/x-archive-part"_qs, QByteArray("zip"));
    file->CompleteInitialization();
    struct Case
    {
        const char* name;
        std::shared_ptr<XClipboardDataSet> contents;
        int icon;
    };
    const Case cases[] = {
        {"plain", Plain(u"plain"_qs), 129},
        {"styled", XClipboardDataSet::MakeShared(QVStyledText(u"styled"_qs, bold)), 130},
        {"image", XClipboardDataSet::MakeShared(*QVImage::FromQImage(pixels)), 46},
        {"file", file, 147},
    };
    auto switcher = MakeSwitcher();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto row = switcher->AddNamed(
            CSClipboardDataSet::MakeShared(QString::fromLatin1(c.name), c.contents, QString::fromLatin1(c.name)));
        const auto expect = QVIconRegistryImageWithName(QVIconRegistry(c.icon));
        ASSERT_TRUE(row->kindIcon() && expect);
        EXPECT_EQ(row->kindIcon()->EncodedData(), expect->EncodedData());
        EXPECT_EQ(row->sizeText(), c.contents->GetExtendedDisplaySize(
                                       ClipboardSwitcherDisplayViewKind(row->displayContent().clipboardDataKind())));
    }

    // A clipboard from another computer shows the network icon.
    const auto remote = Plain(u"from afar"_qs);
    remote->SetSourceBundleID(u"com.apple.is-remote-clipboard"_qs);
    const auto row = switcher->AddNamed(CSClipboardDataSet::MakeShared(u"Remote"_qs, remote, u"UID-REMOTE"_qs));
    const auto network = QVIconRegistryImageWithName(QVIconRegistry::kGenericNetwork);
    ASSERT_TRUE(row->appIcon() && network);
    EXPECT_EQ(row->appIcon()->EncodedData(), network->EncodedData());
}

} // namespace ClipboardSwitcherRowTests

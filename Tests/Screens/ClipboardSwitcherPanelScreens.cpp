// The clipboard switcher panel built from its layout over 12 fixture clipboards: the history, the
// history with favourites only, the named clipboards, the send sheet over the panel, and the
// preview of a selected clipboard.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>

#include "../ClipboardSwitcher/ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QuickLookController.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "ScreenRegistry.h"
#include "UITestSupport.h"

namespace
{
const QStringList kPanelScreenTexts = {
    u"Invoice 2291 sent"_qs,        u"https://example.org/report"_qs, u"Meet at 10:30, north door"_qs,
    u"git rebase -i HEAD~3"_qs,     u"Thanks for the quick reply!"_qs, u"+44 20 7946 0958"_qs,
    u"SELECT * FROM orders;"_qs,    u"Draft: quarterly summary"_qs,    u"ticket QV-1183"_qs,
    u"Lorem ipsum dolor sit amet"_qs, u"42 Wallaby Way, Sydney"_qs,    u"Remember the milk"_qs,
};

// Draws the windows side by side, so one picture shows a panel with what it opened.
std::unique_ptr<QWidget> PanelScreenPicture(const QList<QWidget*>& windows)
{
    QList<QPixmap> grabs;
    int width = 0;
    int height = 0;
    for (QWidget* window : windows)
        if (window)
        {
            grabs << window->grab();
            width += grabs.last().width() + 8;
            height = std::max(height, grabs.last().height());
        }
    QPixmap combined(std::max(width, 1), std::max(height, 1));
    combined.fill(Qt::white);
    QPainter painter(&combined);
    int x = 0;
    for (const QPixmap& grab : grabs)
    {
        painter.drawPixmap(x, 0, grab);
        x += grab.width() + 8;
    }
    painter.end();
    auto label = std::make_unique<QLabel>();
    label->setPixmap(combined);
    label->adjustSize();
    return label;
}

// Opens the panel over the fixture clipboards, lets `adjust` change it, and draws it with the
// windows `adjust` answers.
std::unique_ptr<QWidget> PanelScreen(bool history,
                                     const std::function<QList<QWidget*>(ClipboardSwitcherWindowController*)>& adjust)
{
    ClipboardRowTest::ScopedHistory clipboards(kPanelScreenTexts);
    for (int i : {1, 4, 9})
        XClipboardHistory::SetFavorite(XClipboardHistory::Get(i), true);
    CSClipboardDomain::Start();
    while (CSClipboardDomain::ClipListSize() > 0)
        CSClipboardDomain::DeleteClipDataSetAt(0);
    for (int i = 0; i < kPanelScreenTexts.size(); ++i)
        CSClipboardDomain::InsertClipDataSet(
            CSClipboardDataSet::MakeShared(kPanelScreenTexts[i].section(u' ', 0, 1),
                                           XClipboardDataSet::MakeShared(kPanelScreenTexts[i]),
                                           u"UID-PANEL-%1"_qs.arg(i, 2, 10, QChar(u'0'))),
            QString());
    std::unique_ptr<QWidget> picture;
    if (ClipboardSwitcherWindowController::ClipboardSwitcher(history, QUuid(), false))
        if (ClipboardSwitcherWindowController* panel = ClipboardSwitcherWindowController::Current())
        {
            QList<QWidget*> windows{panel->window()};
            windows += adjust(panel);
            picture = PanelScreenPicture(windows);
            panel->closeWindow();
            TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
        }
    if (QuickLookController* preview = QuickLookController::controller())
        preview->closeWindow();
    CSClipboardDomain::Stop();
    return picture ? std::move(picture) : std::make_unique<QLabel>(u"The panel could not be built"_qs);
}
} // namespace

QV_REGISTER_SCREEN(ClipboardSwitcherHistory, "ClipboardSwitcherHistory")
{
    return PanelScreen(true, [](ClipboardSwitcherWindowController*) { return QList<QWidget*>(); });
}

QV_REGISTER_SCREEN(ClipboardSwitcherFavouritesOnly, "ClipboardSwitcherFavouritesOnly")
{
    return PanelScreen(true, [](ClipboardSwitcherWindowController* panel) {
        panel->doFavoritesOnly(nullptr);
        return QList<QWidget*>();
    });
}

QV_REGISTER_SCREEN(ClipboardSwitcherSearched, "ClipboardSwitcherSearched")
{
    return PanelScreen(true, [](ClipboardSwitcherWindowController* panel) {
        panel->searchField()->setStringValue(u"the"_qs);
        panel->doSearchChangedAction(panel->searchField());
        return QList<QWidget*>();
    });
}

QV_REGISTER_SCREEN(ClipboardSwitcherNamed, "ClipboardSwitcherNamed")
{
    return PanelScreen(false, [](ClipboardSwitcherWindowController*) { return QList<QWidget*>(); });
}

QV_REGISTER_SCREEN(ClipboardSwitcherSendSheet, "ClipboardSwitcherSendSheet")
{
    return PanelScreen(true, [](ClipboardSwitcherWindowController* panel) {
        panel->doSendAction(nullptr);
        SendClipboardSheet* sheet = panel->sendClipboardSheet();
        if (!sheet || !sheet->sheet())
            return QList<QWidget*>();
        TestSupport::RunMainLoopUntil([&] { return sheet->sheet()->isVisible(); });
        return QList<QWidget*>{sheet->sheet()};
    });
}

QV_REGISTER_SCREEN(ClipboardSwitcherPreview, "ClipboardSwitcherPreview")
{
    return PanelScreen(true, [](ClipboardSwitcherWindowController* panel) {
        panel->doQuickLookAction(nullptr);
        QuickLookController* preview = QuickLookController::controller();
        return preview ? QList<QWidget*>{preview->window()} : QList<QWidget*>();
    });
}

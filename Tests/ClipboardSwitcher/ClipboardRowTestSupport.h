// A clipboard switcher stand-in for the rows' tests: a list in a scroll view in a window, and an
// owner that records what the rows ask of the switcher.
#pragma once

#include <memory>
#include <vector>

#include <QStringList>

#include "ClipboardSwitcher/ClipboardSwitcherRowOwner.h"
#include "ClipboardSwitcher/ClipboardSwitcherViewListItemController.h"
#include "HIFramework/QVScrollView.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "TestSupport.h"
#include "Views/ViewList.h"

namespace ClipboardRowTest
{
class RecordingSwitcher : public ClipboardSwitcherRowOwner
{
public:
    explicit RecordingSwitcher(double height = 400) : window(QRectF(0, 0, 480, height))
    {
        // The whole content area, whatever the window's frame leaves of the height.
        const QRectF content = window.contentView()->bounds();
        scrollView = new QVScrollView(content);
        window.contentView()->addSubview(scrollView);
        list = new ViewList(QRectF(QPointF(0, 0), content.size()));
        list->setAllowMultipleSelections(true);
        scrollView->setDocumentView(list);
    }
    ~RecordingSwitcher() override
    {
        for (const auto& row : rows)
            row->clearClipboardDataSet();
    }

    ViewList* clipboardViewList() override { return list; }
    bool infoDisplayed() override { return info; }
    void doActionOnViews(const QList<ViewListItem*>& views) override { Note(u"action"_qs, views); }
    void handleCutCopyAction(char16_t action, const QList<ViewListItem*>& views, bool forceButton) override
    {
        Note(QString(QChar(action)) + (forceButton ? u" button"_qs : QString()), views);
    }
    void handleFavoriteForViews(const QList<ViewListItem*>& views) override { Note(u"favorite"_qs, views); }
    void handleSendForViews(const QList<ViewListItem*>& views) override { Note(u"send"_qs, views); }
    void handleDeleteClipboardForViews(const QList<ViewListItem*>& views) override { Note(u"delete"_qs, views); }
    void pasteClipboardForViews(const QList<ViewListItem*>& views, bool plain, bool image, bool close,
                                bool justset) override
    {
        Note(QStringLiteral("paste plain=%1 image=%2 close=%3 justset=%4")
                 .arg(int(plain))
                 .arg(int(image))
                 .arg(int(close))
                 .arg(int(justset)),
             views);
    }
    ViewListControllers controllersForContextualMenuForItem(ClipboardSwitcherViewListItemController* row) override
    {
        if (row && row->view()->selected())
            return list->selectedViewControllers();
        return row ? ViewListControllers{row->shared_from_this()} : ViewListControllers{};
    }

    // Which rows (1-based, in `rows` order) a call named.
    QString Numbers(const QList<ViewListItem*>& views) const
    {
        QStringList numbers;
        for (ViewListItem* view : views)
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i]->view() == view)
                    numbers << QString::number(i + 1);
        return numbers.join(u',');
    }
    void Note(const QString& what, const QList<ViewListItem*>& views) { log << what + u" "_qs + Numbers(views); }

    std::shared_ptr<ClipboardSwitcherViewListItemController> AddHistory(const std::shared_ptr<XClipboardDataSet>& set,
                                                                        int index = 0)
    {
        rows.push_back(ClipboardSwitcherViewListItemController::initWithViewListController(self.lock(), set, index));
        return rows.back();
    }
    std::shared_ptr<ClipboardSwitcherViewListItemController> AddNamed(const std::shared_ptr<CSClipboardDataSet>& set)
    {
        rows.push_back(ClipboardSwitcherViewListItemController::initWithViewListController(self.lock(), set));
        return rows.back();
    }
    // A row for each entry of the history, in history order.
    void AddWholeHistory()
    {
        for (int index = 0; index < XClipboardHistory::Count(); ++index)
            AddHistory(XClipboardHistory::Get(index), index);
    }
    void Relayout() { list->swish(false); }

    std::weak_ptr<RecordingSwitcher> self;
    QVWindow window;
    QVScrollView* scrollView = nullptr;
    ViewList* list = nullptr;
    bool info = true;
    QStringList log;
    std::vector<std::shared_ptr<ClipboardSwitcherViewListItemController>> rows;
};

// A clipboard history holding `texts`, copied in order by another application: the last is
// entry 0. Needs the private bus (the history announces each copy on it).
class ScopedHistory
{
public:
    explicit ScopedHistory(const QStringList& texts)
    {
        XClipboardHistory::ResetForTesting();
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        for (const QString& text : texts)
            Copy(text);
    }
    ~ScopedHistory()
    {
        Platform::XPasteboard::Install(nullptr);
        XClipboardHistory::ResetForTesting();
    }
    void Copy(const QString& text)
    {
        EXPECT_TRUE(mPasteboard->Write({{Platform::Utf8TextMimeType(), text.toUtf8()}}).ok());
        XClipboardHistory::Sync();
    }

private:
    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
};

inline std::shared_ptr<RecordingSwitcher> MakeSwitcher(double height = 400)
{
    auto switcher = std::make_shared<RecordingSwitcher>(height);
    switcher->self = switcher;
    return switcher;
}
} // namespace ClipboardRowTest

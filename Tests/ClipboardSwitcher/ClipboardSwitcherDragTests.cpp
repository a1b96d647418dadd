// Dragging clipboards out of the switcher and within its history: what a drag carries, that only
// the whole history of this panel can be reordered, and that moved rows keep their order.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QMimeData>

#include "ClipboardRowTestSupport.h"
#include "ClipboardSwitcher/ClipboardSwitcherWindowController.h"
#include "HIFramework/QVEvent.h"
#include "UITestSupport.h"
#include "Views/QVDragSession.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString DraggedTextOf(const std::shared_ptr<XClipboardDataSet>& set)
{
    return set ? set->PlainText().value_or(QString()) : QString();
}

QByteArray DraggedPngOf(QColor colour)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QStringList DraggedTypesOf(const Platform::PasteboardContents& contents)
{
    QStringList types;
    for (const Platform::PasteboardEntry& entry : contents)
        types << entry.mimeType;
    return types;
}

const Platform::PasteboardEntry* DraggedEntryOf(const Platform::PasteboardContents& contents, const QString& type)
{
    for (const Platform::PasteboardEntry& entry : contents)
        if (entry.mimeType == type)
            return &entry;
    return nullptr;
}

class SwitcherDrag : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        XClipboardHistory::ResetForTesting();
        Platform::XPasteboard::Install(mPasteboard);
    }
    void TearDown() override
    {
        QVDragSession::SetRunner(nullptr);
        if (ClipboardSwitcherWindowController* open = ClipboardSwitcherWindowController::Current())
            open->closeWindow();
        TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; });
        Platform::XPasteboard::Install(nullptr);
        XClipboardHistory::ResetForTesting();
    }

    // Another application copies; the history takes it in.
    void Copy(Platform::PasteboardContents contents)
    {
        ASSERT_TRUE(mPasteboard->Write(std::move(contents)).ok());
        XClipboardHistory::Sync();
    }
    void CopyText(const QString& text) { Copy({{Platform::Utf8TextMimeType(), text.toUtf8()}}); }
    void CopyImage(QColor colour) { Copy({{QStringLiteral("image/png"), DraggedPngOf(colour)}}); }

    static ClipboardSwitcherWindowController* Open()
    {
        EXPECT_TRUE(ClipboardSwitcherWindowController::ClipboardSwitcher(true, QUuid(), false).ok());
        return ClipboardSwitcherWindowController::Current();
    }
    static QStringList Shown(ClipboardSwitcherWindowController* panel)
    {
        QStringList titles;
        for (ViewListItem* view : panel->clipboardViewList()->visibleSubviews())
            if (auto row = std::dynamic_pointer_cast<ClipboardSwitcherViewListItemController>(view->controller()))
                titles << DraggedTextOf(row->xclipboardDataSet());
        return titles;
    }
    static QStringList History()
    {
        QStringList texts;
        for (int i = 0; i < XClipboardHistory::Count(); ++i)
            texts << DraggedTextOf(XClipboardHistory::Get(i));
        return texts;
    }
    static ViewListControllers ControllersAt(ClipboardSwitcherWindowController* panel, std::initializer_list<int> at)
    {
        const QList<ViewListItem*> shown = panel->clipboardViewList()->visibleSubviews();
        ViewListControllers controllers;
        for (int i : at)
            controllers.push_back(shown.value(i)->controller());
        return controllers;
    }
    // Starts a drag of `rows` from the list the way a press and a move would, and hands what it
    // carries to `drop`, which answers the operation the drag ends with.
    static void DragRows(ClipboardSwitcherWindowController* panel, const QList<ViewListItem*>& rows,
                         std::function<uint64_t(QWidget*, const QVDraggingItem&, uint64_t)> drop)
    {
        QVDragSession::SetRunner(
            [drop](QWidget* source, const QVDraggingItem& item, const QVMouseEvent&, uint64_t allowed)
            { return drop(source, item, allowed); });
        ViewList* list = panel->clipboardViewList();
        const QVMouseEvent press(QVEventType::LeftMouseDown, list->convertPointToWindow(QPointF(20, 5)), 1, 0, 0,
                                 panel->window());
        ASSERT_TRUE(list->viewListItemMouseDragged(rows.value(0), rows, press));
    }

    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
};

TEST_F(SwitcherDrag, ADragCarriesTheTextsTheStyledTextsAndOneImageOnly)
{
    CopyImage(Qt::blue);
    CopyImage(Qt::red);
    CopyText(u"two"_qs);
    CopyText(u"one"_qs);
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(Shown(panel).size(), 4);
    struct Case
    {
        const char* name;
        std::initializer_list<int> rows;
        QString text;
        bool image;
    };
    const Case cases[] = {
        {"two texts, joined with nothing", {0, 1}, u"onetwo"_qs, false},
        {"a text and an image", {0, 2}, u"one"_qs, true},
        {"two images: no image", {2, 3}, QString(), false},
    };
    const QString tiff = Platform::MimeTypeForFlavour(ClipboardType::kTIFF);
    const QString rtfd = Platform::MimeTypeForFlavour(ClipboardType::kFlatRTFD);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<Platform::PasteboardContents> item =
            panel->controllersAsPasteboardItem(panel->clipboardViewList(), ControllersAt(panel, c.rows));
        ASSERT_TRUE(item);
        const Platform::PasteboardEntry* text = DraggedEntryOf(*item, u"text/plain"_qs);
        EXPECT_EQ(text ? QString::fromUtf8(text->data) : QString(), c.text);
        EXPECT_EQ(DraggedEntryOf(*item, rtfd) != nullptr, !c.text.isEmpty());
        const Platform::PasteboardEntry* image = DraggedEntryOf(*item, tiff);
        ASSERT_EQ(image != nullptr, c.image);
        if (image)
        {
            EXPECT_EQ(QImage::fromData(image->data).size(), QSize(8, 6));
        }
        // The whole history is shown, so the rows may be reordered.
        const Platform::PasteboardEntry* reorder =
            DraggedEntryOf(*item, ClipboardSwitcherWindowController::HistoryArrayDragType());
        ASSERT_NE(reorder, nullptr);
        const QVResult<QVariant> yes = PlistFromData(reorder->data);
        ASSERT_TRUE(yes.ok());
        EXPECT_EQ(PlistBool(*yes), std::optional<bool>(true));
    }
    EXPECT_FALSE(panel->controllersAsPasteboardItem(panel->clipboardViewList(), {}));
}

TEST_F(SwitcherDrag, ARowDraggedToTheTopBecomesTheCurrentClipboard)
{
    for (const QString& text : {u"four"_qs, u"three"_qs, u"two"_qs, u"one"_qs})
        CopyText(text);
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    ViewList* list = panel->clipboardViewList();
    ViewListItem* three = list->visibleSubviews().value(2);
    ViewListItem* top = list->visibleSubviews().value(0);
    uint64_t mask = 0;
    bool dropped = false;
    DragRows(panel, {three},
             [&](QWidget* source, const QVDraggingItem& item, uint64_t allowed) -> uint64_t
             {
                 mask = allowed;
                 QMimeData data;
                 for (const Platform::PasteboardEntry& entry : item.contents)
                     data.setData(entry.mimeType, entry.data);
                 QVDraggingInfo info;
                 info.data = &data;
                 info.source = source;
                 info.sourceOperationMask = allowed;
                 // The upper half of the top row: before it.
                 info.locationInWindow = list->convertPointToWindow(QPointF(20, top->frame().top() + 3));
                 if (list->draggingEntered(info) != kQVDragOperationMove ||
                     list->draggingUpdated(info) != kQVDragOperationMove)
                     return kQVDragOperationNone;
                 dropped = list->performDragOperation(info);
                 return dropped ? uint64_t(kQVDragOperationMove) : kQVDragOperationNone;
             });
    EXPECT_EQ(mask, kQVDragOperationCopy | kQVDragOperationGeneric | kQVDragOperationMove | kQVDragOperationDelete);
    EXPECT_TRUE(dropped);
    EXPECT_EQ(History(), (QStringList{u"three"_qs, u"one"_qs, u"two"_qs, u"four"_qs}));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Shown(panel).value(0) == u"three"_qs; }));
    EXPECT_EQ(Shown(panel), (QStringList{u"three"_qs, u"one"_qs, u"two"_qs, u"four"_qs}));
    EXPECT_EQ(list->visibleSubviews().value(0), three);
    // The system clipboard follows its new first entry.
    const QVResult<QByteArray> current = mPasteboard->Read(Platform::Utf8TextMimeType());
    ASSERT_TRUE(current.ok());
    EXPECT_EQ(*current, "three");
}

TEST_F(SwitcherDrag, MovedRowsKeepTheirOrderUpwardAndDownward)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> rows;
        int64_t to;
        QStringList history;
        bool moved;
    };
    const Case cases[] = {
        {"two rows up to the top", {3, 4}, 0, {u"d"_qs, u"e"_qs, u"a"_qs, u"b"_qs, u"c"_qs}, true},
        {"two rows down below the third", {0, 1}, 3, {u"c"_qs, u"a"_qs, u"b"_qs, u"d"_qs, u"e"_qs}, true},
        {"onto their own place", {1, 2}, 1, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs}, false},
        {"just below themselves", {1}, 2, {u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        XClipboardHistory::ResetForTesting();
        for (const QString& text : {u"e"_qs, u"d"_qs, u"c"_qs, u"b"_qs, u"a"_qs})
            CopyText(text);
        ClipboardSwitcherWindowController* panel = Open();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->dragMove(ControllersAt(panel, c.rows), c.to), c.moved);
        EXPECT_EQ(History(), c.history);
        ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return Shown(panel) == c.history; }));
        panel->closeWindow();
        ASSERT_TRUE(
            TestSupport::RunMainLoopUntil([] { return ClipboardSwitcherWindowController::Current() == nullptr; }));
    }
}

TEST_F(SwitcherDrag, AFilteredHistoryOrADragFromElsewhereOffersNoMove)
{
    for (const QString& text : {u"apple pie"_qs, u"banana"_qs, u"apple tart"_qs})
        CopyText(text);
    ClipboardSwitcherWindowController* panel = Open();
    ASSERT_NE(panel, nullptr);
    ViewList* list = panel->clipboardViewList();
    const QString type = ClipboardSwitcherWindowController::HistoryArrayDragType();

    // Carrying the private type, but not from this panel's list.
    QMimeData foreign;
    foreign.setData(type, *PlistToData(QVariant(true)));
    QVDraggingInfo info;
    info.data = &foreign;
    info.sourceOperationMask = kQVDragOperationMove;
    info.locationInWindow = list->convertPointToWindow(QPointF(20, 3));
    EXPECT_EQ(panel->clipboardDraggingOperation(info), kQVDragOperationNone);
    info.source = list;
    EXPECT_EQ(panel->clipboardDraggingOperation(info), kQVDragOperationMove);
    info.sourceOperationMask = kQVDragOperationCopy;
    EXPECT_EQ(panel->clipboardDraggingOperation(info), kQVDragOperationNone);

    panel->searchField()->setStringValue(u"apple"_qs);
    panel->doSearchChangedAction(panel->searchField());
    ASSERT_EQ(Shown(panel), (QStringList{u"apple tart"_qs, u"apple pie"_qs}));
    EXPECT_FALSE(panel->canDragReorder());
    bool dropped = true;
    QStringList carried;
    DragRows(panel, {list->visibleSubviews().value(1)},
             [&](QWidget* source, const QVDraggingItem& item, uint64_t allowed) -> uint64_t
             {
                 carried = DraggedTypesOf(item.contents);
                 QMimeData data;
                 for (const Platform::PasteboardEntry& entry : item.contents)
                     data.setData(entry.mimeType, entry.data);
                 QVDraggingInfo over;
                 over.data = &data;
                 over.source = source;
                 over.sourceOperationMask = allowed;
                 over.locationInWindow = list->convertPointToWindow(QPointF(20, 3));
                 list->draggingEntered(over);
                 dropped = list->performDragOperation(over);
                 return kQVDragOperationNone;
             });
    EXPECT_FALSE(carried.contains(type));
    EXPECT_TRUE(carried.contains(u"text/plain"_qs));
    EXPECT_FALSE(dropped);
    EXPECT_EQ(History(), (QStringList{u"apple tart"_qs, u"banana"_qs, u"apple pie"_qs}));
}
} // namespace

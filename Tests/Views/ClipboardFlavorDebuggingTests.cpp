// The clipboard flavour debugging window: what it lists and ticks after the first copy, what it
// tells the clipboard reader to skip, its size, a second opening, and the reader's use of it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include "HIFramework/QVWindow.h"
#include "TestSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "Platform/MemoryPasteboard.h"
#include "Views/ClipboardFlavorDebugging.h"
#include "Views/ClipboardFlavorDebuggingWindowController.h"

namespace ClipboardFlavorDebuggingTests
{
using Controller = ClipboardFlavorDebuggingWindowController;

class FlavorDebuggingWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Controller::showClipboardFlavorDebuggingWindowController();
        controller = Controller::Current();
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override
    {
        if (Controller::Current())
            Controller::Current()->window()->close();
        TestSupport::RunPendingEvents();
    }

    QStringList Titles() const
    {
        QStringList titles;
        for (QCheckBox* box : controller->checkboxes())
            titles << box->text();
        return titles;
    }

    Controller* controller = nullptr;
};

TEST_F(FlavorDebuggingWindow, WaitsForTheFirstCopyWithoutSkippingAnything)
{
    QVWindow* window = controller->window();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Clipboard Flavor Debugging"));
    EXPECT_EQ(window->size(), QSize(520, 80));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window->isActiveWindow());
    EXPECT_EQ(controller->instruction(), QStringLiteral("Copy something problematic…"));
    EXPECT_TRUE(Controller::trackInitialBadFlavors());
    EXPECT_FALSE(Controller::debugIgnoreFlavors().has_value());
}

TEST_F(FlavorDebuggingWindow, ListsTheCopiedTypesTickingTheNonSystemOnes)
{
    const struct
    {
        const char* name;
        QStringList delivered;
        QStringList listed;
        std::set<QString> ticked;
        int height;
    } cases[] = {
        {"custom and system types",
         {"x-special/b", "public.utf8-plain-text", "application/X-Ours", "UTF8_STRING", "text/plain;charset=utf-8"},
         {"application/X-Ours", "public.utf8-plain-text", "text/plain;charset=utf-8", "UTF8_STRING", "x-special/b"},
         {"application/X-Ours", "x-special/b"},
         70 + 30 * 4 + 45},
        {"only system types",
         {"public.png", "com.apple.traditional-mac-plain-text", "TARGETS", "text/plain"},
         {"com.apple.traditional-mac-plain-text", "public.png", "TARGETS", "text/plain"},
         {},
         70 + 30 * 3 + 45},
        {"nothing left", {}, {}, {}, 85},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!Controller::Current())
            Controller::showClipboardFlavorDebuggingWindowController();
        controller = Controller::Current();
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(Controller::trackInitialBadFlavors());
        Controller::setInitialBadFlavors(c.delivered);
        EXPECT_FALSE(Controller::trackInitialBadFlavors());
        EXPECT_EQ(controller->instruction(), QStringLiteral("Adjust, Copy, Repeat. Find the minimum set."));
        // Listed upwards from above the instruction line, in case-insensitive order.
        EXPECT_EQ(Titles(), c.listed);
        for (QCheckBox* box : controller->checkboxes())
            EXPECT_EQ(box->isChecked(), c.ticked.count(box->text()) == 1) << box->text().toStdString();
        EXPECT_EQ(Controller::debugIgnoreFlavors(), std::optional<std::set<QString>>(c.ticked));
        EXPECT_EQ(controller->window()->height(), c.height);
        const QList<QCheckBox*> boxes = controller->checkboxes();
        for (qsizetype i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->geometry(), QRect(10, c.height - (70 + 30 * int(i)) - 20, 500, 20));
        // Reopening starts again.
        controller->window()->close();
        TestSupport::RunPendingEvents();
        EXPECT_EQ(Controller::Current(), nullptr);
        EXPECT_FALSE(Controller::trackInitialBadFlavors());
        EXPECT_FALSE(Controller::debugIgnoreFlavors().has_value());
    }
}

TEST_F(FlavorDebuggingWindow, UntickingStopsSkippingAndTheButtonCopiesTheList)
{
    Controller::setInitialBadFlavors({"b/two", "a/one", "c/three"});
    for (QCheckBox* box : controller->checkboxes())
        if (box->text() == QLatin1String("b/two"))
            box->click();
    EXPECT_EQ(Controller::debugIgnoreFlavors(), std::optional<std::set<QString>>({"a/one", "c/three"}));
    EXPECT_EQ(controller->SelectedFlavorsText(), QStringLiteral("a/one\nc/three\n"));
    for (QCheckBox* box : controller->checkboxes())
        if (box->text() == QLatin1String("b/two"))
            box->click();
    EXPECT_EQ(controller->SelectedFlavorsText(), QStringLiteral("a/one\nb/two\nc/three\n"));
}

TEST_F(FlavorDebuggingWindow, ShowsAtMostTwoHundredTypes)
{
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << QStringLiteral("x-type/%1").arg(i, 3, 10, QLatin1Char('0'));
    Controller::setInitialBadFlavors(many);
    EXPECT_EQ(controller->checkboxes().size(), Controller::kMaxFlavors);
    EXPECT_EQ(Controller::debugIgnoreFlavors()->size(), size_t(Controller::kMaxFlavors));
}

TEST_F(FlavorDebuggingWindow, OpeningAgainOnlyBringsItToTheFront)
{
    Controller::setInitialBadFlavors({"a/one"});
    Controller::showClipboardFlavorDebuggingWindowController();
    EXPECT_EQ(Controller::Current(), controller);
    EXPECT_TRUE(controller->window()->isVisible());
    // Still adjusting: the second opening does not start tracking again.
    EXPECT_FALSE(Controller::trackInitialBadFlavors());
    EXPECT_EQ(Titles(), QStringList{"a/one"});
}

TEST_F(FlavorDebuggingWindow, TheClipboardReaderSkipsTheTickedTypesAfterTheFirstCopy)
{
    ClipboardFlavorDebugging::Install();
    Platform::MemoryPasteboard pasteboard;
    ASSERT_TRUE(pasteboard.Write({{QStringLiteral("text/plain;charset=utf-8"), "x"},
                                  {QStringLiteral("application/x-one"), "1"},
                                  {QStringLiteral("application/x-two"), "2"}}));
    const auto typesOf = [](XClipboardDataSet& set) {
        QStringList types;
        set.ApplyBlock([&](const QString& type, const QByteArray&) { types << type; });
        return types;
    };
    // The first copy is read whole and its types listed.
    std::shared_ptr<XClipboardDataSet> first = XClipboardDataSet::MakeShared(pasteboard, false);
    EXPECT_TRUE(typesOf(*first).contains(QStringLiteral("application/x-one")));
    EXPECT_TRUE(Titles().contains(QStringLiteral("application/x-one")));
    EXPECT_TRUE(Titles().contains(QStringLiteral("application/x-two")));
    // Untick one: the next read skips only the one still ticked.
    for (QCheckBox* box : controller->checkboxes())
        if (box->text() == QLatin1String("application/x-two"))
            box->click();
    std::shared_ptr<XClipboardDataSet> again = XClipboardDataSet::MakeShared(pasteboard, false);
    const QStringList types = typesOf(*again);
    EXPECT_FALSE(types.contains(QStringLiteral("application/x-one")));
    EXPECT_TRUE(types.contains(QStringLiteral("application/x-two")));
    XClipboardDataSet::SetFlavorDebugHooks({});
}

} // namespace ClipboardFlavorDebuggingTests

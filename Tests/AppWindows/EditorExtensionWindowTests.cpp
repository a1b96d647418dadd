// The editor's extensions of toolkit classes: saved actions and the second represented object,
// the help cursor, split-view dividers, and file panels that never open over another sheet.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPainter>

#include "EditorKit/EditorCursors.h"
#include "EditorKit/FilePanelSheets.h"
#include "EditorKit/ItemProperties.h"
#include "EditorKit/SplitViewDividers.h"
#include "EditorKit/YellowAlert.h"
#include "EditorKit/YellowAlertController.h"
#include "HIFramework/QVButton.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "TestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "XCAF/XErrorHandler.h"

using TestSupport::RunMainLoopUntil;

TEST(EditorExtensionWindows, SavedActionsAndTheExtraRepresentedObject)
{
    QVMenuItem item(QStringLiteral("Item"), "doFirst:");
    QVButton button;
    button.setAction("doFirst:");
    // Never saved: the current action.
    EXPECT_EQ(qvr::qvr_savedAction(&item), QByteArray("doFirst:"));
    EXPECT_EQ(qvr::qvr_savedAction(&button), QByteArray("doFirst:"));

    qvr::qvr_saveAction(&item);
    qvr::qvr_saveAction(&button);
    item.setAction("doOther:");
    button.setAction("doOther:");
    EXPECT_EQ(qvr::qvr_savedAction(&item), QByteArray("doFirst:"));
    qvr::qvr_restoreAction(&item);
    qvr::qvr_restoreAction(&button);
    EXPECT_EQ(item.action(), QByteArray("doFirst:"));
    EXPECT_EQ(button.action(), QByteArray("doFirst:"));

    item.setRepresentedObject(QStringLiteral("first"));
    EXPECT_FALSE(qvr::qvr_extraRepresentedObject(&item).isValid());
    qvr::setQvr_extraRepresentedObject(&item, QStringLiteral("second"));
    EXPECT_EQ(qvr::qvr_extraRepresentedObject(&item).toString(), QStringLiteral("second"));
    EXPECT_EQ(item.representedObject().toString(), QStringLiteral("first"));
}

TEST(EditorExtensionWindows, OnlyTheHelpCursorHasAnImage)
{
    const std::optional<QVRCoreCursor> help = QVRCoreCursor::qvr_cursorWithType(40);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->_coreCursorType(), 40);
    EXPECT_EQ(help->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(qvr::qvr_helpCursor().shape(), Qt::WhatsThisCursor);
    EXPECT_FALSE(QVRCoreCursor::qvr_cursorWithType(12345));
}

TEST(EditorExtensionWindows, SplitViewDividersLeftOfEachLaterSubview)
{
    QWidget split;
    split.resize(300, 100);
    auto* left = new QWidget(&split);
    left->setGeometry(0, 0, 100, 100);
    auto* middle = new QWidget(&split);
    middle->setGeometry(101, 10, 100, 80);
    auto* right = new QWidget(&split);
    right->setGeometry(202, 0, 98, 100);
    QImage image(300, 100, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        qvr::qvr_drawDividers(&split, painter);
    }
    const QColor divider = NamedColors::editorBoxFrame().Resolve();
    EXPECT_EQ(image.pixelColor(100, 50), divider);
    EXPECT_EQ(image.pixelColor(100, 5), QColor(Qt::white)) << "the divider is as tall as its subview";
    EXPECT_EQ(image.pixelColor(100, 10), divider);
    EXPECT_EQ(image.pixelColor(201, 0), divider);
    EXPECT_EQ(image.pixelColor(201, 99), divider);
    EXPECT_EQ(image.pixelColor(99, 50), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 50), QColor(Qt::white)) << "the first subview has no divider";
}

TEST(EditorExtensionWindows, APanelNeverOpensOverAnotherSheet)
{
    QVLayoutLoader::InstallToolkitClasses();
    YellowAlert::ResetForTesting();
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    XErrorHandler::SetEditorAlertHook([](const QString& code, const QString& text) {
        YellowAlert::DisplayAlert(code, false, text, QString(), QString(), {});
    });
    QVWindow window(QRectF(100, 100, 500, 300));
    window.show();
    YellowAlert::SetFrontmostEditorWindowHook([&window] { return &window; });

    auto* first = new QFileDialog(&window);
    first->setAcceptMode(QFileDialog::AcceptSave);
    first->setOption(QFileDialog::DontUseNativeDialog);
    std::vector<int> firstResponses;
    qvr::qvr_safeBeginSheetModalForWindow(first, &window, [&](int response) { firstResponses.push_back(response); });
    EXPECT_EQ(qvr::attachedSheet(&window), first);
    EXPECT_TRUE(firstResponses.empty());

    // A second save panel, then an open panel, on the window that shows the first.
    std::vector<int> responses;
    for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptSave, QFileDialog::AcceptSave, QFileDialog::AcceptOpen})
    {
        QFileDialog second(&window);
        second.setAcceptMode(mode);
        qvr::qvr_safeBeginSheetModalForWindow(&second, &window, [&](int response) { responses.push_back(response); });
        EXPECT_FALSE(second.isVisible());
    }
    EXPECT_EQ(responses, (std::vector<int>{qvr::kModalResponseStop, qvr::kModalResponseStop, qvr::kModalResponseStop}));
    ASSERT_TRUE(RunMainLoopUntil(
        [] { return YellowAlert::Seen(QStringLiteral("No available window for modal sheet open dialog")); }, 5));
    EXPECT_TRUE(YellowAlert::Seen(QStringLiteral("No available window for modal sheet save dialog")));
    // No window at all: the same, at once.
    std::vector<int> orphan;
    QFileDialog lonely;
    qvr::qvr_safeBeginSheetModalForWindow(&lonely, nullptr, [&](int response) { orphan.push_back(response); });
    EXPECT_EQ(orphan, std::vector<int>{qvr::kModalResponseStop});

    first->reject();
    EXPECT_TRUE(RunMainLoopUntil([&] { return !firstResponses.empty(); }, 5));
    YellowAlert::SetFrontmostEditorWindowHook({});
    YellowAlert::ResetForTesting();
    XErrorHandler::SetEditorAlertHook({});
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
}

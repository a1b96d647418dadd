#include <gtest/gtest.h>

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "MFramework/ClipboardTarget.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardHistory.h"
#include "OutsidePrograms.h"
#include "Platform/X11/X11Pasteboard.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

using namespace Platform;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

// The engine's clipboard consumers against the display's clipboard, with xclip as the other
// application: its copy is seen and announced, and what the engine places xclip pastes.
TEST(X11ClipboardHistory, SeesOtherClientsCopiesAndPlacesWhatTheyPaste)
{
    QV_PRIVATE_X_SERVER(display, false);
    if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
    {
        if (TestSupport::PrivateXServer::Required())
            FAIL() << "xclip is not installed";
        GTEST_SKIP() << "xclip is not installed";
    }
    ASSERT_TRUE(TestSupport::PrivateBus());
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    XPasteboard::Install(*opened);
    int posted = 0;
    XNotificationCenter::AddCocoaObserver(
        &posted, [&posted](const XNotification&) { ++posted; }, QStringLiteral("QV_SystemClipboardChanged"));
    XClipboardHistory::Start();
    // The history runs once per process, as in the engine: it is forgotten after, so that the next
    // test of the process (or the next round of this one) starts and watches it afresh.
    const auto forget = qScopeGuard(
        [&posted]
        {
            XClipboardHistory::Stop();
            XClipboardHistory::ResetForTesting();
            XNotificationCenter::RemoveEveryCocoaObserver(&posted);
            XPasteboard::Install(nullptr);
        });
    const QStringList clipboard = {QStringLiteral("-display"), display, QStringLiteral("-selection"),
                                   QStringLiteral("clipboard")};

    const QString copied = QStringLiteral("Copied by another — ✓");
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(copied.toUtf8());
    file.flush();
    QProcess owner;
    owner.start(OutsideProgram("xclip"),
                clipboard + QStringList{QStringLiteral("-quiet"), QStringLiteral("-i"), file.fileName()});
    // Nobody runs an action: the history notices the change by itself. xclip starts from cold
    // (as its reader below does): the bounds only stop a hang.
    ASSERT_TRUE(RunMainLoopUntil([&] { return posted >= 1; }, TestSupport::kColdStartSeconds));
    auto seen = TriggerClipboard::GetClipboardDataSet(true);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->PlainText(), copied);

    ASSERT_TRUE(ClipboardTarget(ClipboardTarget::kSystemClipboard)
                    .WriteClipboardDataSet(true, QVStyledText::FromPlain(QStringLiteral("Placed by us")))
                    .ok());
    // Taking the clipboard ends the other owner.
    ASSERT_TRUE(RunMainLoopUntil([&] { return owner.state() == QProcess::NotRunning; }, TestSupport::kColdStartSeconds));
    QProcess reader;
    reader.start(OutsideProgram("xclip"), clipboard + QStringList{QStringLiteral("-o")});
    ASSERT_TRUE(RunMainLoopUntil([&] { return reader.state() == QProcess::NotRunning; }, TestSupport::kColdStartSeconds));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()), QStringLiteral("Placed by us"));
    // Our own placing is recorded as placed, announced once, and not read back as another's change.
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(XClipboardHistory::Get(1), seen);
}

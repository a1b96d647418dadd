// The open actions and Open URL hand their items to a desktop entry of the test's own (made the
// default for a URL scheme and for plain text through mimeapps.list under the test's XDG
// folders) whose program records the arguments it gets: names with spaces, quotes and a leading
// "-" arrive whole. Also the missing item, the missing application, the settling delay, the
// empty file-manager selection and the preference pane.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include "Actions/ActionTestSupport.h"
#include "Actions/DesktopEntryRecorder.h"
#include "Actions/ExecutorFixture.h"
#include "Actions/Framework/HActionList.h"
#include "Defines/QVPreferences.h"
#include "MFramework/XApplicationIdentifier.h"
#include "OutsidePrograms.h"
#include "Platform/Folders.h"
#include "Platform/QVFormat.h"
#include "TestSupport.h"
#include "Utility/Text/QVBasicStringExtension.h"

using TestSupport::OutsideProgram;

using namespace ExecutorTest;
using namespace DesktopEntryRecorder;

namespace OpenActionTests
{
class OpenActionRun : public ExecutorFixture
{
protected:
    void SetUp() override
    {
        ExecutorFixture::SetUp();
        if (QStandardPaths::findExecutable(OutsideProgram("gio")).isEmpty())
            GTEST_SKIP() << "gio is not installed";
        InstallRecorder({"x-scheme-handler/qvtest", "text/plain"});
    }

    // Runs the action, then a probe; the action's result and when the probe ran.
    QString Run(const QVariantMap& dictionary, double* probeTime = nullptr)
    {
        QString result = QStringLiteral("(not reached)");
        auto after = NewProbe();
        after->onDo = [&]
        {
            result = HExecuteActionListManager::ExecutingActionResult();
            if (probeTime)
                *probeTime = Now();
        };
        auto list = std::make_shared<HActionList>();
        list->AppendAction(Load(dictionary));
        list->AppendAction(std::make_unique<ScriptedAction>(after, Settings{}));
        ExecutorFixture::Run(list);
        EXPECT_TRUE(TestSupport::RunMainLoopUntil(
            [this]
            {
                Tick();
                return !HExecuteActionListManager::IsExecuting();
            },
            20));
        return result == QLatin1String("OK") ? QString() : result;
    }
};

TEST_F(OpenActionRun, ItemsReachTheChosenProgramWhole)
{
    const QString odd = QDir::homePath() + QStringLiteral("/-odd name 'single' \"double\".txt");
    ASSERT_TRUE(TestSupport::WriteFile(odd, "text"));
    const QVariantMap application = XApplicationIdentifier(EntryPath()).CopyToPropertyList();
    const QString url = QStringLiteral("qvtest:-rf%20x?a='b'&c=%22d%22");

    // The default handler, then the application chosen by its entry.
    EXPECT_EQ(Run({{"MacroActionType", "Open1File"}, {"Path", odd}}), QString());
    EXPECT_EQ(NextRecording(), QStringList{odd});
    EXPECT_EQ(Run({{"MacroActionType", "Open1File"},
                   {"Path", odd},
                   {"IsDefaultApplication", false},
                   {"Application", application}}),
              QString());
    EXPECT_EQ(NextRecording(), QStringList{odd});
    EXPECT_EQ(Run({{"MacroActionType", "OpenURL"}, {"URL", url}}), QString());
    EXPECT_EQ(NextRecording(), QStringList{url});
    EXPECT_EQ(Run({{"MacroActionType", "OpenURL"},
                   {"URL", url},
                   {"IsDefaultApplication", false},
                   {"Application", application},
                   {"OpenInBackground", true}}),
              QString());
    EXPECT_EQ(NextRecording(), QStringList{url});

    // An application that is no longer installed leaves the item to its default application.
    const QVariantMap goneEntry =
        XApplicationIdentifier(Platform::DataHomeFolder() + QStringLiteral("/applications/gone.desktop"))
            .CopyToPropertyList();
    EXPECT_EQ(Run({{"MacroActionType", "Open1File"},
                   {"Path", odd},
                   {"IsDefaultApplication", false},
                   {"Application", goneEntry}}),
              QString());
    EXPECT_EQ(NextRecording(), QStringList{odd});
}

TEST_F(OpenActionRun, MissingItemsDelaysSelectionsAndPanes)
{
    const QString missing = QDir::homePath() + QStringLiteral("/missing.txt");
    // Stops the macro by default: the probe after it never runs.
    EXPECT_EQ(Run({{"MacroActionType", "Open1File"}, {"Path", missing}}), "(not reached)");
    EXPECT_EQ(Run({{"MacroActionType", "Open1File"}, {"Path", missing}, {"StopOnFailure", false}}),
              QVFormat(qvr::localized(QStringLiteral("OpenFileFailedNonExistentPath")), missing,
                       QStringLiteral("(null)")));

    const QString file = QDir::homePath() + QStringLiteral("/delay.txt");
    ASSERT_TRUE(TestSupport::WriteFile(file, "text"));
    QVPreferences::Set(QVPreferences::kOpenFileDelayID, 0.75f);
    const double start = Now();
    double probe = 0;
    EXPECT_EQ(Run({{"MacroActionType", "Open1File"}, {"Path", file}}, &probe), QString());
    // Only a lower bound: the test clock moves on while the desktop starts the handler, which a
    // busy machine makes take any time.
    EXPECT_GE(probe - start, 0.75);
    NextRecording();

    // What nothing handles is refused by the desktop: the action fails (and, for a file, stops).
    EXPECT_EQ(Run({{"MacroActionType", "OpenURL"}, {"URL", "qvnobody:x"}}),
              QVFormat(qvr::localized(QStringLiteral("OpenURLFailedURL")), QStringLiteral("qvnobody:x")));
    const QString blob = QDir::homePath() + QStringLiteral("/blob.qvnobody");
    ASSERT_TRUE(TestSupport::WriteFile(blob, QByteArray("\x00\x01\x02\xFF", 4)));
    EXPECT_EQ(Run({{"MacroActionType", "Open1File"}, {"Path", blob}, {"StopOnFailure", false}}),
              QVFormat(qvr::localized(QStringLiteral("OpenFileFailedPath")), blob, QStringLiteral("(null)")));

    // Nothing reports the file manager's selection: it is empty, and the action simply ends.
    EXPECT_EQ(Run({{"MacroActionType", "OpenFinderSelection"}, {"IsCurrentApplication", true}}), QString());
    EXPECT_FALSE(QFile::exists(Recorded()));

    EXPECT_EQ(
        Run({{"MacroActionType", "SystemPrefPane"}, {"NewFile", "~/Library/PreferencePanes/Gone.prefPane"}}),
        "Open Preference Pane failed for (null) (syspref is (null))");
}

} // namespace OpenActionTests

#include "BetweenTests.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "Defines/QVPreferences.h"
#include "Defines/QVVariables.h"
#include "MFramework/CSClipboardDomain.h"
#include "Platform/Folders.h"
#include "TestSupport.h"
#include "Utility/Tokens/QVDictionary.h"
#include "XCAF/XErrorHandler.h"

namespace TestSupport
{

namespace
{
// The folders whose files a fresh test process would not have: every file the programs keep
// lives in one of them. Engines that tests start write here too, and their logs and statistics
// are what the next test reads.
QStringList ProductFolders()
{
    return {
        QFileInfo(QVPreferences::DomainFilePath(QStringLiteral("com.tollmere.quavrel.engine"))).absolutePath(),
        QVPreferences::FolderPath(),
        LogsFolderPath(),
        Platform::CacheHomeFolder() + QStringLiteral("/Quavrel"),
    };
}

void ForgetProductFiles(const QString& keepUnder)
{
    // Nothing may write into a folder while it goes, or write its old contents back after.
    XErrorHandler::Flush();
    // Named clipboards are kept in memory as well as in their file, which their writer may
    // still be replacing.
    CSClipboardDomain::Stop();
    QVVariables::Finish();
    QVDictionary::RestartForTesting();

    const QString root = TestRoot();
    for (const QString& folder : ProductFolders())
    {
        if (!QFileInfo(folder).isDir())
            continue;
        bool kept = false;
        if (!keepUnder.isEmpty() && folder.startsWith(root + QLatin1Char('/')))
        {
            const QString destination = keepUnder + folder.mid(root.size());
            kept = QDir().mkpath(QFileInfo(destination).absolutePath()) && QDir().rename(folder, destination);
        }
        if (!kept)
            QDir(folder).removeRecursively();
    }

    // What was read from those files is read again from none. The log's once-per-process reads
    // stay: threads that outlive a test may be logging, and a reset under them is a race.
    QVPreferences::ResetForTesting();
}

class BetweenTests : public ::testing::EmptyTestEventListener
{
public:
    void OnTestEnd(const ::testing::TestInfo& test) override
    {
        QString keepUnder;
        if (test.result()->Failed())
            keepUnder = TestRoot() + QStringLiteral("/failed/") + QString::fromUtf8(test.test_suite_name()) +
                        QLatin1Char('.') + QString::fromUtf8(test.name()).replace(QLatin1Char('/'), QLatin1Char('_'));
        ForgetProductFiles(keepUnder);
    }
};
} // namespace

std::unique_ptr<::testing::TestEventListener> NewBetweenTestsListener()
{
    return std::make_unique<BetweenTests>();
}

} // namespace TestSupport

// The engine downloads OCR language data that another program asks for over the bus, from a
// loopback server of gzip files: the index and the file once each however often it is asked,
// and it tells the editor the new index.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "EnginePreferences.h"
#include "LoopbackDataServer.h"
#include "MFramework/TesseractFile.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

TEST(EngineTesseractDownload, DownloadsARequestedLanguageOnce)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QByteArray german = QByteArray("German trained data ").repeated(300);
    const QByteArray index = "Languages\n" + QByteArray::number(german.size()) + ':' +
                             TestSupport::MD5(german).toLatin1() + ":1:ab:deu.traineddata:German\n";
    TestSupport::DataServer server;
    server.Serve(QStringLiteral("/ocr/tesseract-data/index.txt.gz"), TestSupport::Gzip(index));
    server.Serve(QStringLiteral("/ocr/tesseract-data/Languages/deu.traineddata.gz"), TestSupport::Gzip(german));
    TestSupport::WriteEnginePreferences({{QStringLiteral("TesseractDataURL"), server.Base()}});

    QStringList indexes;
    auto observer = BlockNotificationObserver::blockNotificationObserver(
        QStringLiteral("QV_TesseractUpdateIndex"), [&](const std::optional<QVariantMap>& info) {
            indexes.append(info ? info->value(QStringLiteral("Index")).toString() : QString());
        });

    ASSERT_TRUE(TestSupport::PrepareEngineStart({.fixture = QStringLiteral("Engine/EngineMacros.plist")},
                                                QStringLiteral("TesseractDownload")));
    QProcess engine;
    engine.setProcessEnvironment(TestSupport::EngineStartEnvironment());
    engine.start(TestSupport::EngineProgram(), {QStringLiteral("--desktop=simulated")});
    ASSERT_TRUE(TestSupport::WaitUntilEngineServes(engine));

    for (int i = 0; i < 2; ++i)
        XNotificationCenter::PostNotification(QStringLiteral("QV_TesseractRequestDownload"),
                                              QVariantMap{{QStringLiteral("Language"), QStringLiteral("Languages/deu")}});
    const TesseractFile file = TesseractFile::tesseractFileWithLanguage(QStringLiteral("Languages/deu"));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return file.ready() && indexes.size() >= 2; }, 20));
    ASSERT_TRUE(TestSupport::EngineRoundTrip());
    EXPECT_EQ(server.Requests(QStringLiteral("/ocr/tesseract-data/index.txt.gz")), 1);
    EXPECT_EQ(server.Requests(QStringLiteral("/ocr/tesseract-data/Languages/deu.traineddata.gz")), 1);
    EXPECT_EQ(QFileInfo(file.fullPath()).size(), german.size());
    EXPECT_EQ(indexes.last(), QString::fromUtf8(index));

    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

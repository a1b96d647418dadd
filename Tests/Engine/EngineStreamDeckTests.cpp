// The Stream Deck actions in a macro file written by an independent tool run in the engine; a
// plug-in stands in as this test process, which receives the messages from the bus as any other
// program would, and ImageMagick's identify reads the picture sent.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "Engine/QVEngineBusService.h"
#include "EngineMacroFile.h"
#include "OutsidePrograms.h"
#include "TestSupport.h"
#include "Utility/Images/QVImage.h"
#include "Utility/Images/QVImageExtensions.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::OutsideProgram;

TEST(EngineStreamDeck, ActionsReachAPluginOverTheBus)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QString picture = QDir::homePath() + QStringLiteral("/deck.png");
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QVImage wide = *QVImage::FromBGRA(288, 144, QByteArray(288 * 144 * 4, char(0x40)));
        file.write(*qvr::dataRepresentationOfType(wide, qvr::BitmapFileType::PNG));
    }
    QStringList received;
    std::vector<std::shared_ptr<BlockNotificationObserver>> observers;
    for (const char* name : {"Quavrel Stream Deck Show OK", "Quavrel Stream Deck Show Alert",
                             "Quavrel Stream Deck Set Title", "Quavrel Stream Deck Set Image"})
        observers.push_back(BlockNotificationObserver::blockNotificationObserver(
            QString::fromLatin1(name),
            [&received, name](const std::optional<QVariantMap>& info)
            {
                const QVariantMap map = info.value_or(QVariantMap());
                QString line = QString::fromLatin1(name) + QLatin1Char('|') + map.value("qvID").toString();
                if (map.contains("title"))
                    line += QLatin1Char('|') + map.value("title").toString();
                if (map.contains("image"))
                    line += QLatin1Char('|') + map.value("image").toString();
                received << line;
            }));

    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, QStringLiteral("Engine/StreamDeckMacros.plist"),
                                                  QStringLiteral("qvtrigger://m=Stream%20Deck%20Main")));
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return received.size() >= 5; }, 30)) << received.join('\n').toStdString();
    ASSERT_EQ(received.size(), 5);
    EXPECT_EQ(received[0], "Quavrel Stream Deck Show OK|R1C2");
    EXPECT_EQ(received[1], "Quavrel Stream Deck Show Alert|R2C2");
    EXPECT_EQ(received[2], "Quavrel Stream Deck Set Title|R1C1|Hi Ann");
    EXPECT_EQ(received[4], "Quavrel Stream Deck Set Image|R3C2|");

    const QString prefix = QStringLiteral("Quavrel Stream Deck Set Image|R3C1|data:image/tiff;base64,");
    ASSERT_TRUE(received[3].startsWith(prefix)) << received[3].left(80).toStdString();
    const QString sent = QDir::temp().filePath(QStringLiteral("deck-sent.tiff"));
    {
        QFile file(sent);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromBase64(received[3].mid(prefix.size()).toLatin1()));
    }
    QProcess identify;
    identify.start(OutsideProgram("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), sent});
    ASSERT_TRUE(identify.waitForFinished(20000));
    EXPECT_EQ(identify.readAllStandardOutput().trimmed(), "TIFF 144 72");

    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

// Draws large text as the interface tests draw it, for a screen of a given size, so that the
// engine's real run can compare what another client captures of its panel with the drawing.
// Arguments: OUTPUT.png TEXT WIDTH HEIGHT. It runs on Qt's offscreen platform with one screen of
// WIDTH × HEIGHT pixels at 96 dots per inch and a device pixel ratio of 1 (as Xvfb gives the
// engine), in the font the system's font configuration resolves for the default interface font
// (as the engine gets it), and reads the large-text colour from the preferences it inherits. It
// writes the panel composed over black, says "drawn <width>x<height> <font family>" and ends
// with 0; on failure it says why and ends with 1.
#include <cstdio>

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QLabel>

#include "Engine/QVInstallHooks.h"
#include "HIFramework/QVApplication.h"
#include "HIFramework/QVWrappingTextField.h"
#include "LargeTextDrawing.h"
#include "Platform/Platform.h"

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: %s OUTPUT.png TEXT WIDTH HEIGHT\n", argv[0]);
        return 1;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString text = QString::fromLocal8Bit(argv[2]);
    const int width = QByteArray(argv[3]).toInt();
    const int height = QByteArray(argv[4]).toInt();
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    {
        std::fprintf(stderr, "the screen's size is not one a screen has\n");
        return 1;
    }
    const QString config = QDir::temp().filePath(QStringLiteral("large-text-drawing-%1.json").arg(getpid()));
    {
        QFile file(config);
        const QByteArray json = QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                               "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                                    .arg(width)
                                    .arg(height)
                                    .toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(json) != json.size())
        {
            std::fprintf(stderr, "the screen's description could not be written\n");
            return 1;
        }
    }
    Platform::RecordMainThread();
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
    auto application = QVApplication::CreateGuiApplication(argc, argv, QStringLiteral("offscreen:configfile=") + config);
    InstallQuavrelHooks();
    QString family;
    const QImage drawn = TestSupport::WithLargeText(text,
                                                    [&](DisplayLargeTextController* panel)
                                                    {
                                                        if (panel && panel->textField())
                                                            family = QFontInfo(panel->textField()->label()->font()).family();
                                                        return TestSupport::LargeTextOverBlack(panel);
                                                    });
    QFile::remove(config);
    if (drawn.isNull() || !drawn.save(output, "PNG"))
    {
        std::fprintf(stderr, "no large text panel was drawn\n");
        return 1;
    }
    std::printf("drawn %dx%d %s\n", drawn.width(), drawn.height(), family.toUtf8().constData());
    return 0;
}

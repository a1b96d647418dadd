// Draws an engine window as the interface tests draw it, for a screen of a given size, so that
// the engine's real runs can compare what another client captures of the window with the drawing.
// Arguments: OUTPUT.png WIDTH HEIGHT WHAT…, where WHAT is
//   large-text TEXT                       the large text panel for TEXT;
//   palette TITLE shrunk|expanded ACTION NAME…
//                                         a palette of loose macros named NAME… under TITLE,
//                                         each with one action of the type ACTION ("-": none).
// It runs on Qt's offscreen platform with one screen of WIDTH × HEIGHT pixels at 96 dots per inch
// and a device pixel ratio of 1 (as Xvfb gives the engine), in the font the system's font
// configuration resolves for the default interface font (as the engine gets it), and reads the
// colours from the preferences it inherits. It writes the window composed over black (as an X
// server without a compositing manager shows it), says "drawn <width>x<height> <font family>" and
// ends with 0; on failure it says why and ends with 1.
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
#include "PaletteDrawing.h"
#include "Platform/Platform.h"

namespace
{
int Usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s OUTPUT.png WIDTH HEIGHT large-text TEXT\n"
                 "       %s OUTPUT.png WIDTH HEIGHT palette TITLE shrunk|expanded ACTION NAME...\n",
                 program, program);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 5)
        return Usage(argv[0]);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const int width = QByteArray(argv[2]).toInt();
    const int height = QByteArray(argv[3]).toInt();
    const QByteArray what(argv[4]);
    QStringList rest;
    for (int i = 5; i < argc; ++i)
        rest.append(QString::fromLocal8Bit(argv[i]));
    if (!(what == "large-text" && rest.size() == 1) &&
        !(what == "palette" && rest.size() >= 3 && (rest[1] == u"shrunk" || rest[1] == u"expanded")))
        return Usage(argv[0]);
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
    {
        std::fprintf(stderr, "the screen's size is not one a screen has\n");
        return 1;
    }
    const QString config = QDir::temp().filePath(QStringLiteral("engine-window-drawing-%1.json").arg(getpid()));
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
    QImage drawn;
    if (what == "large-text")
        drawn = TestSupport::WithLargeText(rest[0],
                                           [&](DisplayLargeTextController* panel)
                                           {
                                               if (panel && panel->textField())
                                                   family = QFontInfo(panel->textField()->label()->font()).family();
                                               return TestSupport::LargeTextOverBlack(panel);
                                           });
    else
    {
        const std::unique_ptr<QWidget> panel =
            TestSupport::PalettePanel(rest[0], rest.mid(3), rest[1] == u"shrunk",
                                      rest[2] == u"-" ? QString() : rest[2]);
        family = QFontInfo(panel->font()).family();
        panel->show();
        drawn = TestSupport::OverBlack(panel.get());
    }
    QFile::remove(config);
    if (drawn.isNull() || !drawn.save(output, "PNG"))
    {
        std::fprintf(stderr, "no %s was drawn\n", what.constData());
        return 1;
    }
    std::printf("drawn %dx%d %s\n", drawn.width(), drawn.height(), family.toUtf8().constData());
    return 0;
}

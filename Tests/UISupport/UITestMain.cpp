// The main of the test programs that show windows: one offscreen QApplication in the Fusion
// style, the test clock, a runtime folder of the test's own and DejaVu Sans as the one font, so
// that key, mouse and drawing tests behave alike on every machine.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QStyleFactory>

#include "HIFramework/QVApplication.h"
#include "Platform/Clock.h"
#include "TestProgram.h"
#include "TestSupport.h"

int main(int argc, char** argv)
{
    return TestSupport::RunTestProgram(argc, argv, [](int& count, char** arguments) {
        const QString runtime = TestSupport::TestRoot() + QStringLiteral("/runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ::setenv("XDG_RUNTIME_DIR", runtime.toUtf8().constData(), 1);

        auto application = QVApplication::CreateGuiApplication(count, arguments, QStringLiteral("offscreen"));
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        if (QFontInfo(font).family() != QLatin1String("DejaVu Sans"))
        {
            std::fprintf(stderr, "DejaVu Sans does not resolve, and the interface tests draw in it: "
                                 "install fonts-dejavu-core\n");
            std::exit(2);
        }
        QApplication::setFont(font);
        Platform::Clock::Install(std::make_shared<Platform::TestClock>());
        return application;
    });
}

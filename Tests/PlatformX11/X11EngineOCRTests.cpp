// The engine program on a private X server with openbox, started on a macro file python3's
// plistlib wrote, reads the text another client draws in its window: with installed language
// data, with the system recogniser and with data it first downloads from a loopback server, each
// checked against the tesseract program run bare on ImageMagick's import of the same window; the
// OCR condition reads it too.
#include <gtest/gtest.h>

#include <cstring>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "Engine/QVEngineBusService.h"
#include "LogTestSupport.h"
#include "LoopbackDataServer.h"
#include "MFramework/TesseractFile.h"
#include "OutsidePrograms.h"
#include "PrivateXServer.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "X11TestClient.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::EngineMacroRuns;
using TestSupport::EngineOnX11;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace
{
const QString kLine = QStringLiteral("Quavrel reads this line");

QString UIDInX11EngineOCR(int n)
{
    return QStringLiteral("0C8A0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

xcb_font_t OpenFont(xcb_connection_t* c)
{
    // A scalable font large enough to read well; the server's built-in one where there is none.
    for (const char* name : {"-*-nimbus sans-medium-r-normal--40-*-*-*-p-*-iso8859-1",
                             "-*-*-medium-r-normal--40-*-*-*-p-*-iso8859-1", "fixed"})
    {
        const xcb_font_t font = xcb_generate_id(c);
        if (xcb_generic_error_t* error =
                xcb_request_check(c, xcb_open_font_checked(c, font, uint16_t(std::strlen(name)), name)))
        {
            std::free(error);
            continue;
        }
        return font;
    }
    return XCB_NONE;
}

// A white window with one line of black text, kept by the server as its background.
xcb_window_t TextWindow(X11TestClient& client, QRect frame)
{
    xcb_connection_t* c = client.Raw();
    const xcb_window_t window = client.MakeWindow(frame, QCoreApplication::applicationPid(), 0, false);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, window, uint16_t(frame.width()), uint16_t(frame.height()));
    const xcb_font_t font = OpenFont(c);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t white[] = {screen->white_pixel};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, white);
    const xcb_rectangle_t all{0, 0, uint16_t(frame.width()), uint16_t(frame.height())};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    const uint32_t ink[] = {screen->black_pixel, screen->white_pixel, font};
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, ink);
    const QByteArray text = kLine.toLatin1();
    xcb_image_text_8(c, uint8_t(text.size()), pixmap, gc, 20, int16_t(frame.height() * 2 / 3), text.constData());
    xcb_change_window_attributes(c, window, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_free_gc(c, gc);
    xcb_map_window(c, window);
    client.Sync();
    return window;
}

QByteArray ToolInX11EngineOCR(const QString& display, const QString& program, const QStringList& arguments)
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    if (!tool.waitForFinished(60000))
        return {};
    return tool.readAllStandardOutput();
}

QString SystemDataFolder()
{
    QProcess tool;
    tool.start(OutsideProgram("tesseract"), {QStringLiteral("--list-langs")});
    tool.waitForFinished(20000);
    const QString listing = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return QRegularExpression(QStringLiteral("\"([^\"]+)\"")).match(listing).captured(1);
}

QString VariableInX11EngineOCR(const QString& name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kEngineBusName, kEngineBusPath, kEngineBusInterface,
                                                       QStringLiteral("GetVariable"));
    call << QVariantMap{{kBusDirectKey, name}};
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, 20000);
    if (!RunMainLoopUntil([&] { return pending.isFinished(); }, 20))
        return QStringLiteral("(no answer)");
    const QDBusMessage reply = pending.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return QStringLiteral("(failed)");
    return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

::testing::AssertionResult RunMacroInX11EngineOCR(EngineMacroRuns& runs, int n, const QString& variable)
{
    const QString name = QStringLiteral("Read ") + variable;
    const QString line = QStringLiteral("Log: Read into ") + variable;
    const int started = runs.Count(name);
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UIDInX11EngineOCR(n)}});
    if (auto ran = runs.WaitFor(name, started + 1); !ran)
        return ran;
    if (RunMainLoopUntil([&] { return TestSupport::LogLines().contains(line); }, 60))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name.toStdString() << " did not log " << line.toStdString() << ":\n"
                                         << TestSupport::LogLines().join('\n').toStdString();
}

QString Lines(const QString& text)
{
    QString lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines += line.trimmed() + QLatin1Char('\n');
    return lines;
}
} // namespace

TEST(X11EngineOCR, ReadsTheFrontWindowAsTheProgramDoesAlone)
{
    QV_PRIVATE_X_SERVER(display, true);
    QV_REQUIRE_PRIVATE_BUS();
    const QString system = SystemDataFolder();
    if (system.isEmpty())
        GTEST_SKIP() << "tesseract is not installed";
    QFile englishFile(system + QStringLiteral("/eng.traineddata"));
    ASSERT_TRUE(englishFile.open(QIODevice::ReadOnly));
    const QByteArray english = englishFile.readAll();

    // Installed data for "Languages/eng"; "Languages/engcopy" only on the loopback server.
    const QString languages = TesseractFile::DataFolder() + QStringLiteral("/Languages");
    QDir(TesseractFile::DataFolder()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(languages));
    QFile installed(languages + QStringLiteral("/eng.traineddata"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write(english);
    installed.close();
    TestSupport::DataServer server;
    server.Serve(QStringLiteral("/ocr/tesseract-data/index.txt.gz"),
                 TestSupport::Gzip("Languages\n" + QByteArray::number(english.size()) + ':' +
                                   TestSupport::MD5(english).toLatin1() + ":1:ab:engcopy.traineddata:English copy\n"));
    server.Serve(QStringLiteral("/ocr/tesseract-data/Languages/engcopy.traineddata.gz"), TestSupport::Gzip(english));
    QVPreferences::Set(QVPreferences::kTesseractDataURLID, server.Base());

    const QString macros = QDir::temp().filePath(QStringLiteral("OCRMacros.plist"));
    QProcess python;
    python.start(OutsideProgram("/usr/bin/python3"), {TestSupport::Fixture(QStringLiteral("Engine/make-ocr-macros.py")), macros});
    ASSERT_TRUE(python.waitForFinished(20000) && python.exitCode() == 0) << python.readAllStandardError().toStdString();

    X11TestClient client(display);
    ASSERT_TRUE(client.Ok());
    const xcb_window_t window = TextWindow(client, QRect(150, 120, 640, 90));
    client.SetTitle(window, QStringLiteral("Text"));

    EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(engine, {.path = macros}));
    ASSERT_TRUE(engine.WaitUntilLaunched());
    EngineMacroRuns runs;
    ASSERT_TRUE(RunMacroInX11EngineOCR(runs, 10, QStringLiteral("Named")));
    ASSERT_TRUE(RunMacroInX11EngineOCR(runs, 11, QStringLiteral("System")));
    ASSERT_TRUE(RunMacroInX11EngineOCR(runs, 12, QStringLiteral("Downloaded")));
    EXPECT_EQ(server.Requests(QStringLiteral("/ocr/tesseract-data/Languages/engcopy.traineddata.gz")), 1);

    // The front window is the window manager's frame around the client, as import's -frame takes it.
    const QString imported = QDir::temp().filePath(QStringLiteral("ocr-imported.png"));
    ToolInX11EngineOCR(display, OutsideProgram("import"), {"-frame", "-window", QString::number(window), imported});
    const QString bare = QString::fromUtf8(
        ToolInX11EngineOCR(display, OutsideProgram("tesseract"), {imported, "stdout", "--tessdata-dir", languages, "-l", "eng"}));
    const QString bareSystem =
        QString::fromUtf8(ToolInX11EngineOCR(display, OutsideProgram("tesseract"), {imported, "stdout", "-l", "eng"}));
    EXPECT_TRUE(bare.contains(QStringLiteral("reads this line"))) << bare.toStdString();
    EXPECT_EQ(VariableInX11EngineOCR(QStringLiteral("Named")), bare);
    EXPECT_EQ(VariableInX11EngineOCR(QStringLiteral("Downloaded")), bare);
    EXPECT_EQ(VariableInX11EngineOCR(QStringLiteral("System")), Lines(bareSystem));

    // The OCR condition reads the same window.
    const int checked = runs.Count(QStringLiteral("Check Text"));
    XNotificationCenter::PostNotification(QStringLiteral("QV_ExecuteMacro"), QVariantMap{{QStringLiteral("UID"), UIDInX11EngineOCR(13)}});
    ASSERT_TRUE(runs.WaitFor(QStringLiteral("Check Text"), checked + 1));
    ASSERT_TRUE(RunMainLoopUntil(
        [] { return TestSupport::LogLines().filter(QRegularExpression(QStringLiteral("^Log: Text (not )?seen$"))).size() > 0; },
        60));
    EXPECT_TRUE(TestSupport::LogLines().contains(QStringLiteral("Log: Text seen")));
    ASSERT_TRUE(engine.Quit());
    QVPreferences::Set(QVPreferences::kTesseractDataURLID, QString());
}

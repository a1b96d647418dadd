// OCR Image from DoAction until the variable holds the text, beside the tesseract program run
// bare (a process of its own, the same TIFF, the same language data), on two pictures of black
// text on white drawn by a private X server's scalable fonts: one line of 900×80 and a full
// 1920×1080 screen of lines. The action runs the program with one thread; the bare program is
// measured with one thread (the action's peer) and with its default threads.
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QUuid>

#include <xcb/xcb.h>

#include "Actions/Images/AOCRImage.h"
#include "BenchSupport.h"
#include "BenchXServer.h"
#include "Defines/QVVariables.h"
#include "Defines/VariableInstanceInformation.h"
#include "MFramework/TesseractFile.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{

struct Picture
{
    std::optional<QVImage> image;
    QString tiff;
};
Picture gPictures[2];
QString gLanguages;

const char* const kLines[] = {
    "The quick brown fox jumps over the lazy dog 0123456789",
    "Pack my box with five dozen liquor jugs, said the clerk",
    "Sphinx of black quartz, judge my vow; how vexingly quick",
};

xcb_font_t OpenFont(xcb_connection_t* c)
{
    for (const char* name : {"-*-nimbus sans-medium-r-normal--32-*-*-*-p-*-iso8859-1",
                             "-*-*-medium-r-normal--32-*-*-*-p-*-iso8859-1", "fixed"})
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

// Black lines of text on white, drawn into a pixmap and read back.
std::optional<QVImage> TextPicture(xcb_connection_t* c, int width, int height)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, uint16_t(width), uint16_t(height));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t white[] = {screen->white_pixel};
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, white);
    const xcb_rectangle_t all{0, 0, uint16_t(width), uint16_t(height)};
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    const uint32_t ink[] = {screen->black_pixel, screen->white_pixel, OpenFont(c)};
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, ink);
    int line = 0;
    for (int y = 50; y + 20 < height; y += 44, ++line)
    {
        const char* text = kLines[line % 3];
        xcb_image_text_8(c, uint8_t(std::strlen(text)), pixmap, gc, 24, int16_t(y), text);
    }
    auto* reply = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, uint16_t(width), uint16_t(height), ~0u), nullptr);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap);
    if (!reply || xcb_get_image_data_length(reply) < width * height * 4)
    {
        std::free(reply);
        return std::nullopt;
    }
    QByteArray bgra(reinterpret_cast<const char*>(xcb_get_image_data(reply)), width * height * 4);
    std::free(reply);
    for (qsizetype i = 3; i < bgra.size(); i += 4)
        bgra[i] = char(0xFF);
    return QVImage::FromBGRA(width, height, bgra);
}

QString SystemDataFolder()
{
    QProcess tool;
    tool.start(QStringLiteral("tesseract"), {QStringLiteral("--list-langs")});
    tool.waitForFinished(20000);
    const QString listing = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
    return QRegularExpression(QStringLiteral("\"([^\"]+)\"")).match(listing).captured(1);
}

const VariableInstanceInformation& Scope()
{
    static const VariableInstanceInformation scope(QUuid::createUuid(), QUuid::createUuid());
    VariableInstanceInformation::StartFakeInstance(scope);
    return scope;
}

QString BareRun(const QString& tiff, bool oneThread)
{
    QProcess tesseract;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("OMP_THREAD_LIMIT"));
    if (oneThread)
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    tesseract.setProcessEnvironment(environment);
    tesseract.start(QStringLiteral("tesseract"), {tiff, "stdout", "--tessdata-dir", gLanguages, "-l", "eng"});
    tesseract.waitForFinished(-1);
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

void Bare(benchmark::State& state, bool oneThread)
{
    const Picture& picture = gPictures[state.range(0)];
    if (!picture.image)
    {
        state.SkipWithError("no picture");
        return;
    }
    QString text;
    for (auto _ : state)
        text = BareRun(picture.tiff, oneThread);
    if (!text.contains(QStringLiteral("quick")))
        state.SkipWithError("the program read no text");
}

void BareOneThread(benchmark::State& state)
{
    Bare(state, true);
}
BENCHMARK(BareOneThread)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BareDefaultThreads(benchmark::State& state)
{
    Bare(state, false);
}
BENCHMARK(BareDefaultThreads)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void OCRImageAction(benchmark::State& state)
{
    const Picture& picture = gPictures[state.range(0)];
    if (!picture.image)
    {
        state.SkipWithError("no picture");
        return;
    }
    AOCRImage action;
    ActionImageSource source;
    source.SetType(ActionImageSourceType::Image);
    source.SetImage(picture.image);
    action.SetImageSource(source);
    action.SetLanguage(QStringLiteral("Languages/eng"));
    action.SetVariable(QStringLiteral("BenchText"));
    for (auto _ : state)
    {
        Scope();
        std::unique_ptr<HBaseExecutionInfo> info;
        action.DoAction(info);
        while (!action.IsActionCompleted(info))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (QVVariables::GetConcealPassword(Scope(), QStringLiteral("BenchText")) != BareRun(picture.tiff, true))
        state.SkipWithError("the action read something else than the bare program");
}
BENCHMARK(OCRImageAction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkDataFolder data(QStringLiteral("quavrel-bench-ocr"));
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    const QString display = TestSupport::PrivateXServer::Display(false);
    const QString system = SystemDataFolder();
    if (display.isEmpty() || system.isEmpty())
    {
        fprintf(stderr, "needs a private X server and the tesseract program\n");
        return 1;
    }
    // The installed English data as the action's "Languages/eng".
    gLanguages = TesseractFile::DataFolder() + QStringLiteral("/Languages");
    QDir().mkpath(gLanguages);
    QFile::copy(system + QStringLiteral("/eng.traineddata"), gLanguages + QStringLiteral("/eng.traineddata"));
    QVVariables::Start();

    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const QSize sizes[] = {{900, 80}, {1920, 1080}};
    for (int i = 0; i < 2; ++i)
    {
        gPictures[i].image = TextPicture(c, sizes[i].width(), sizes[i].height());
        if (!gPictures[i].image)
            continue;
        // The same bytes the action hands the program.
        gPictures[i].tiff = QDir::tempPath() + QStringLiteral("/picture-%1.tiff").arg(i);
        QFile file(gPictures[i].tiff);
        if (file.open(QIODevice::WriteOnly))
            file.write(qvr::qvr_compressedTIFFRepresentation(*gPictures[i].image));
    }
    xcb_disconnect(c);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QVVariables::Finish();
    TestSupport::PrivateXServer::Stop();
    return 0;
}

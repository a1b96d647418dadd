// Stream Deck Set Image from a 4096 × 4096 PNG file (read, scaled to 144 pixels, TIFF, Base64,
// posted) beside the same steps done bare with Qt: QImageReader, QImage::scaled, QImageWriter
// and QByteArray::toBase64.
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>

#include "Actions/StreamDeck/AStreamDeckSetImage.h"
#include "BenchSupport.h"

namespace
{
QString gPicture;

void MakePicture()
{
    QImage image(4096, 4096, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
    {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF);
    }
    gPicture = QDir::tempPath() + QStringLiteral("/stream-deck-4096.png");
    QImageWriter writer(gPicture, "png");
    writer.write(image);
}

void BareQt(benchmark::State& state)
{
    qsizetype size = 0;
    for (auto _ : state)
    {
        QImageReader reader(gPicture);
        const QImage picture = reader.read();
        const QImage small = picture.scaled(144, 144, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setCompression(1);
        writer.write(small);
        const QByteArray text = "data:image/tiff;base64," + buffer.data().toBase64();
        size = text.size();
    }
    if (size == 0)
        state.SkipWithError("nothing written");
}
BENCHMARK(BareQt)->Unit(benchmark::kMillisecond)->UseRealTime();

void StreamDeckSetImageAction(benchmark::State& state)
{
    AStreamDeckSetImage action;
    action.SetFrom(StreamDeckSetImageFromType::File);
    action.SetPath(gPicture);
    for (auto _ : state)
        action.DoAction();
}
BENCHMARK(StreamDeckSetImageAction)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QVBenchmarkHome home;
    Platform::TuneAllocator();
    Platform::RecordMainThread();
    QCoreApplication app(argc, argv);
    InstallQuavrelHooks();
    MakePicture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QFile::remove(gPicture);
    return 0;
}

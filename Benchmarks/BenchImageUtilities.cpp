// The clipboard history's image paths: a 1920 × 1080 capture stored as compressed TIFF, and a
// 4000 × 3000 image shrunk to the history's 150-pixel display height. Our path (libtiff for TIFF,
// Qt's painter for the shrink) beside a bare libtiff program writing the same pixels, Qt's own TIFF
// writer and OpenCV's area resize, on the same pixels. The bare peer runs in a process of its own
// (`--bare`).
#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <tiffio.h>

#include "BenchSupport.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{

// A screen-like picture: flat panels, a gradient band and noisy text-like rows.
QImage ScreenLike(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(235, 235, 235));
    QPainter painter(&image);
    QLinearGradient band(0, 0, width, 0);
    band.setColorAt(0, QColor(40, 90, 160));
    band.setColorAt(1, QColor(200, 120, 60));
    painter.fillRect(QRect(0, 0, width, height / 12), band);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(0, 255);
    for (int y = height / 12; y < height; y += 24)
        for (int x = 0; x < width; x += 8)
            if (value(random) < 160)
                painter.fillRect(QRect(x, y, 6, 14), QColor(value(random) / 4, value(random) / 4, value(random) / 4));
    painter.end();
    return image;
}

const QVImage& Capture()
{
    static const QVImage capture = *QVImage::FromQImage(ScreenLike(1920, 1080));
    return capture;
}

const QVImage& Large()
{
    static const QVImage large = *QVImage::FromQImage(ScreenLike(4000, 3000));
    return large;
}

cv::Mat MatOf(const QVImage& image)
{
    return image.Pixels();
}

void SetRate(benchmark::State& state, const QVImage& image, size_t outputBytes)
{
    const QSize size = image.PixelSize();
    state.SetBytesProcessed(int64_t(state.iterations()) * size.width() * size.height() * 4);
    state.counters["output_KB"] = double(outputBytes) / 1024.0;
}

void BM_CompressedTIFF_Libtiff(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
    {
        const QByteArray tiff = qvr::qvr_compressedTIFFRepresentation(Capture());
        bytes = size_t(tiff.size());
        benchmark::DoNotOptimize(tiff.constData());
    }
    SetRate(state, Capture(), bytes);
}
BENCHMARK(BM_CompressedTIFF_Libtiff)->Unit(benchmark::kMillisecond);

void BM_CompressedTIFF_QtWriter(benchmark::State& state)
{
    const QImage& pixels = Capture().Representations().front().pixels;
    size_t bytes = 0;
    for (auto _ : state)
    {
        QByteArray tiff;
        QBuffer buffer(&tiff);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "tiff");
        writer.setCompression(1);
        writer.write(pixels);
        bytes = size_t(tiff.size());
        benchmark::DoNotOptimize(tiff.constData());
    }
    SetRate(state, Capture(), bytes);
}
BENCHMARK(BM_CompressedTIFF_QtWriter)->Unit(benchmark::kMillisecond);

// The bare peer: libtiff alone writing the same BGRA pixels as RGBA strips into memory; the
// argument splits the cost of our stored form: 0 uncompressed, 1 LZW, 2 LZW with the horizontal
// predictor (the stored form's compression).
struct MemoryTIFF
{
    std::vector<uint8_t> bytes;
    toff_t offset = 0;
};

tsize_t MemoryRead(thandle_t, tdata_t, tsize_t)
{
    return 0;
}

tsize_t MemoryWrite(thandle_t handle, tdata_t data, tsize_t size)
{
    auto* file = static_cast<MemoryTIFF*>(handle);
    if (file->offset + size > file->bytes.size())
        file->bytes.resize(file->offset + size);
    std::memcpy(file->bytes.data() + file->offset, data, size_t(size));
    file->offset += toff_t(size);
    return size;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryTIFF*>(handle);
    if (whence == SEEK_CUR)
        offset += file->offset;
    else if (whence == SEEK_END)
        offset += file->bytes.size();
    file->offset = offset;
    return offset;
}

int MemoryClose(thandle_t)
{
    return 0;
}

toff_t MemorySize(thandle_t handle)
{
    return static_cast<MemoryTIFF*>(handle)->bytes.size();
}

int MemoryMap(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void MemoryUnmap(thandle_t, tdata_t, toff_t)
{
}

void BM_CompressedTIFF_BareLibtiff(benchmark::State& state)
{
    const cv::Mat pixels = MatOf(Capture());
    const int width = pixels.cols;
    const int height = pixels.rows;
    std::vector<uint8_t> row(size_t(width) * 4);
    size_t bytes = 0;
    for (auto _ : state)
    {
        MemoryTIFF file;
        TIFF* tiff = TIFFClientOpen("bench", "w", &file, MemoryRead, MemoryWrite, MemorySeek, MemoryClose, MemorySize,
                                    MemoryMap, MemoryUnmap);
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, uint16_t(state.range(0) == 0 ? COMPRESSION_NONE : COMPRESSION_LZW));
        if (state.range(0) == 2)
            TIFFSetField(tiff, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* source = pixels.ptr<uint8_t>(y);
            for (int x = 0; x < width; ++x)
            {
                row[x * 4 + 0] = source[x * 4 + 2];
                row[x * 4 + 1] = source[x * 4 + 1];
                row[x * 4 + 2] = source[x * 4 + 0];
                row[x * 4 + 3] = source[x * 4 + 3];
            }
            TIFFWriteScanline(tiff, row.data(), uint32_t(y), 0);
        }
        TIFFClose(tiff);
        bytes = file.bytes.size();
        benchmark::DoNotOptimize(file.bytes.data());
    }
    SetRate(state, Capture(), bytes);
}

// The history's shrink: height 150, factor 20, so 200 × 150.
void BM_ShrinkForHistory_ImageWithPixelSize(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto shrunk = qvr::imageWithPixelSize(Large(), QSizeF(200, 150));
        benchmark::DoNotOptimize(shrunk->PixelAt(0, 0));
    }
    SetRate(state, Large(), 0);
}
BENCHMARK(BM_ShrinkForHistory_ImageWithPixelSize)->Unit(benchmark::kMillisecond);

void BM_ShrinkForHistory_OpenCVAreaResize(benchmark::State& state)
{
    const cv::Mat pixels = MatOf(Large());
    for (auto _ : state)
    {
        cv::Mat shrunk;
        cv::resize(pixels, shrunk, cv::Size(200, 150), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(shrunk.data);
    }
    SetRate(state, Large(), 0);
}
BENCHMARK(BM_ShrinkForHistory_OpenCVAreaResize)->Unit(benchmark::kMillisecond);

} // namespace

// `--bare` runs the bare libtiff peer alone, in a process with default settings: run the program
// once without it and once with it, side by side.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "--bare") != 0)
            continue;
        std::copy(argv + i + 1, argv + argc + 1, argv + i);
        --argc;
        QCoreApplication app(argc, argv);
        benchmark::RegisterBenchmark("BM_CompressedTIFF_BareLibtiff", BM_CompressedTIFF_BareLibtiff)
            ->Arg(0)
            ->Arg(1)
            ->Arg(2)
            ->Unit(benchmark::kMillisecond);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    return QVBenchmarkMain(argc, argv);
}

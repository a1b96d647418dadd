#include "Utility/Images/QVImageCodecs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include <QtEndian>

#include <gif_lib.h>
#include <tiffio.h>

#include "XCAF/XErrorHandler.h"

namespace
{

// libtiff reads and writes through these callbacks: the data never touches a file.
struct MemoryFile
{
    QByteArray* data = nullptr; // written to
    const QByteArray* input = nullptr; // read from
    toff_t position = 0;

    qsizetype Size() const { return data ? data->size() : input->size(); }
};

tmsize_t MemoryRead(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    const qsizetype total = file->Size();
    if (size <= 0 || file->position >= toff_t(total))
        return 0;
    const tmsize_t n = std::min<tmsize_t>(size, tmsize_t(total - qsizetype(file->position)));
    std::memcpy(buffer, (file->data ? file->data->constData() : file->input->constData()) + file->position, size_t(n));
    file->position += toff_t(n);
    return n;
}

tmsize_t MemoryWrite(thandle_t handle, void* buffer, tmsize_t size)
{
    auto* file = static_cast<MemoryFile*>(handle);
    if (!file->data || size < 0)
        return -1;
    const qsizetype end = qsizetype(file->position) + size;
    if (end > file->data->size())
        file->data->resize(end);
    std::memcpy(file->data->data() + file->position, buffer, size_t(size));
    file->position = toff_t(end);
    return size;
}

toff_t MemorySeek(thandle_t handle, toff_t offset, int whence)
{
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = file->position;
    else if (whence == SEEK_END)
        base = toff_t(file->Size());
    const toff_t position = base + offset;
    if (position > toff_t(1) << 40)
        return toff_t(-1);
    // Seeking past the end while writing leaves a gap that libtiff fills in later.
    if (file->data && position > toff_t(file->data->size()))
        file->data->resize(qsizetype(position));
    file->position = position;
    return position;
}

int MemoryClose(thandle_t)
{
    return 0;
}

toff_t MemorySize(thandle_t handle)
{
    return toff_t(static_cast<MemoryFile*>(handle)->Size());
}

int MemoryMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void MemoryUnmap(thandle_t, void*, toff_t) {}

// libtiff's complaints about damaged input are expected: the callers see the failure itself.
int QuietHandler(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

TIFF* OpenMemory(MemoryFile& file, const char* mode)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, QuietHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, QuietHandler, nullptr);
    // A damaged header must not make libtiff reserve gigabytes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(256) << 20);
    TIFF* tiff = TIFFClientOpenExt("memory", mode, &file, MemoryRead, MemoryWrite, MemorySeek, MemoryClose,
                                   MemorySize, MemoryMap, MemoryUnmap, options);
    TIFFOpenOptionsFree(options);
    return tiff;
}

// LZW starts its table afresh in every strip: strips of a few rows compress badly.
constexpr uint32_t kStripBytes = 256 * 1024;

bool WritePage(TIFF* tiff, const QVImageCodecs::TIFFPage& page, bool lzw)
{
    const QImage pixels = page.pixels.format() == QImage::Format_ARGB32 || page.pixels.format() == QImage::Format_ARGB32_Premultiplied
                              ? page.pixels
                              : page.pixels.convertToFormat(QImage::Format_ARGB32);
    const uint32_t width = uint32_t(pixels.width()), height = uint32_t(pixels.height());
    // The fourth sample is labelled unspecified: readers then take the samples as stored, which
    // is how the files this program saved before were read.
    const uint16_t extra[] = {EXTRASAMPLE_UNSPECIFIED};
    if (!TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width) || !TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height)
        || !TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) || !TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4)
        || !TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra)
        || !TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
        || !TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        || !TIFFSetField(tiff, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE)
        || !TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
        || !TIFFSetField(tiff, TIFFTAG_XRESOLUTION, float(page.dotsPerInch.width()))
        || !TIFFSetField(tiff, TIFFTAG_YRESOLUTION, float(page.dotsPerInch.height()))
        || !TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, std::max<uint32_t>(1, kStripBytes / (width * 4))))
        return false;
    // Differences from the pixel to the left compress far better than the samples themselves
    // (gradients, anti-aliased text); every TIFF reader undoes it.
    if (lzw && !TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL))
        return false;
    std::vector<uint8_t> row(size_t(width) * 4);
    for (uint32_t y = 0; y < height; ++y)
    {
        // 0xAARRGGBB words to R, G, B, A bytes.
        const auto* words = reinterpret_cast<const uint32_t*>(pixels.constScanLine(int(y)));
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t w = words[x];
            row[x * 4] = uint8_t(w >> 16), row[x * 4 + 1] = uint8_t(w >> 8), row[x * 4 + 2] = uint8_t(w),
                      row[x * 4 + 3] = uint8_t(w >> 24);
        }
        if (TIFFWriteScanline(tiff, row.data(), y, 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(tiff) != 0;
}

std::optional<QSizeF> TIFFResolution(const QByteArray& data, int index)
{
    MemoryFile file;
    file.input = &data;
    TIFF* tiff = OpenMemory(file, "rm");
    if (!tiff)
        return std::nullopt;
    std::optional<QSizeF> resolution;
    float x = 0, y = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFSetDirectory(tiff, tdir_t(index)) && TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x)
        && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y))
    {
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        const double factor = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
        if (unit != RESUNIT_NONE && x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y))
            resolution = QSizeF(x * factor, y * factor);
    }
    TIFFClose(tiff);
    return resolution;
}

} // namespace

std::optional<QSize> QVImageCodecs::TIFFPixelSize(const QByteArray& data)
{
    if (data.size() < 8 || !(data.startsWith("II") || data.startsWith("MM")))
        return std::nullopt;
    MemoryFile file;
    file.input = &data;
    TIFF* tiff = OpenMemory(file, "rm");
    if (!tiff)
        return std::nullopt;
    uint32_t width = 0, height = 0;
    std::optional<QSize> size;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) && TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) &&
        width <= uint32_t(INT32_MAX) && height <= uint32_t(INT32_MAX))
        size = QSize(int(width), int(height));
    TIFFClose(tiff);
    return size;
}

namespace
{

// The pHYs chunk, in pixels per metre.
std::optional<QSizeF> PNGResolution(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    for (qsizetype at = 8; at + 12 <= data.size();)
    {
        const quint32 length = qFromBigEndian<quint32>(bytes + at);
        if (length > quint32(data.size()))
            break;
        const QByteArray type = data.mid(at + 4, 4);
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "pHYs" && length == 9 && at + 8 + 9 <= data.size())
        {
            const quint32 x = qFromBigEndian<quint32>(bytes + at + 8), y = qFromBigEndian<quint32>(bytes + at + 12);
            if (bytes[at + 16] != 1 || x == 0 || y == 0)
                return std::nullopt;
            return QSizeF(x * 0.0254, y * 0.0254);
        }
        at += 12 + qsizetype(length);
    }
    return std::nullopt;
}

// The JFIF header's density.
std::optional<QSizeF> JPEGResolution(const QByteArray& data)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    if (data.size() < 20 || bytes[2] != 0xFF || bytes[3] != 0xE0 || data.mid(6, 5) != QByteArray("JFIF\0", 5))
        return std::nullopt;
    const uchar unit = bytes[13];
    const quint16 x = qFromBigEndian<quint16>(bytes + 14), y = qFromBigEndian<quint16>(bytes + 16);
    if ((unit != 1 && unit != 2) || x == 0 || y == 0)
        return std::nullopt;
    const double factor = unit == 2 ? 2.54 : 1.0;
    return QSizeF(x * factor, y * factor);
}

int GIFOutput(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

} // namespace

namespace QVImageCodecs
{

QByteArray WriteTIFF(const std::vector<TIFFPage>& pages, bool lzw)
{
    QByteArray out;
    if (pages.empty())
        return out;
    MemoryFile file;
    file.data = &out;
    TIFF* tiff = OpenMemory(file, "wl");
    if (!tiff)
        return QByteArray();
    bool ok = true;
    for (const TIFFPage& page : pages)
        if (page.pixels.isNull() || !(ok = WritePage(tiff, page, lzw)))
        {
            ok = false;
            break;
        }
    TIFFClose(tiff);
    if (!ok)
    {
        QVLog("always", "Writing a TIFF image failed");
        return QByteArray();
    }
    return out;
}

QByteArray WriteGIF(const QImage& image)
{
    if (image.isNull())
        return QByteArray();
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    bool transparent = false;
    QImage opaque = straight.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < straight.height() && !transparent; ++y)
    {
        const auto* row = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            if (qAlpha(row[x]) < 128)
            {
                transparent = true;
                break;
            }
    }
    // Qt keeps every colour when there are at most 256 and dithers onto its own palette
    // otherwise; a transparent image needs one entry free for the transparent index.
    QImage indexed = opaque.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::AvoidDither);
    if (transparent && indexed.colorCount() >= 256)
    {
        QVector<QRgb> cube;
        for (int r = 0; r < 6; ++r)
            for (int g = 0; g < 6; ++g)
                for (int b = 0; b < 6; ++b)
                    cube.push_back(qRgb(r * 51, g * 51, b * 51));
        indexed = opaque.convertToFormat(QImage::Format_Indexed8, cube, Qt::DiffuseDither);
    }
    const QVector<QRgb> table = indexed.colorTable();
    const int used = int(table.size()) + (transparent ? 1 : 0);
    int mapSize = 2;
    while (mapSize < used)
        mapSize *= 2;
    std::vector<GifColorType> colours(size_t(mapSize), GifColorType{0, 0, 0});
    for (int i = 0; i < table.size(); ++i)
        colours[size_t(i)] = GifColorType{GifByteType(qRed(table[i])), GifByteType(qGreen(table[i])), GifByteType(qBlue(table[i]))};
    const int transparentIndex = transparent ? int(table.size()) : -1;

    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GIFOutput, &error);
    if (!gif)
        return QByteArray();
    ColorMapObject* map = GifMakeMapObject(mapSize, colours.data());
    bool ok = map && EGifPutScreenDesc(gif, straight.width(), straight.height(), 8, 0, map) == GIF_OK;
    if (ok && transparent)
    {
        EGifSetGifVersion(gif, true);
        const GifByteType control[4] = {0x01, 0, 0, GifByteType(transparentIndex)};
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, straight.width(), straight.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(size_t(straight.width()));
    for (int y = 0; ok && y < straight.height(); ++y)
    {
        const uchar* indices = indexed.constScanLine(y);
        const auto* argb = reinterpret_cast<const QRgb*>(straight.constScanLine(y));
        for (int x = 0; x < straight.width(); ++x)
            line[size_t(x)] = transparent && qAlpha(argb[x]) < 128 ? GifPixelType(transparentIndex) : indices[x];
        ok = EGifPutLine(gif, line.data(), straight.width()) == GIF_OK;
    }
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    if (map)
        GifFreeMapObject(map);
    if (!ok)
    {
        QVLog("always", "Writing a GIF image failed");
        return QByteArray();
    }
    return out;
}

std::optional<QSizeF> DeclaredResolution(const QByteArray& data, int index)
{
    if (data.startsWith(QByteArray("II*\0", 4)) || data.startsWith(QByteArray("MM\0*", 4)))
        return TIFFResolution(data, index);
    if (index != 0)
        return std::nullopt;
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return PNGResolution(data);
    if (data.startsWith("\xFF\xD8"))
        return JPEGResolution(data);
    return std::nullopt;
}

} // namespace QVImageCodecs

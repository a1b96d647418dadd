#include "Platform/X11/X11Capture.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <sys/mman.h>
#include <unistd.h>

#include <xcb/composite.h>
#include <xcb/shm.h>

namespace Platform
{

namespace
{

constexpr int kMaxSide = 32768;
// The bytes of one band of a capture.
constexpr size_t kBandBytes = 1024 * 1024;

int BitsPerPixel(xcb_connection_t* c, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    return 0;
}

// Copies `count` pixels, making each opaque: a drawable of depth 24 leaves the top byte
// undefined. A screen is megabytes, more than the caches hold, so the stores bypass them and
// spare the reads of the destination that ordinary stores cost.
void CopyOpaque(uint32_t* to, const uint32_t* from, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    for (; i < count && (reinterpret_cast<uintptr_t>(to + i) & 15) != 0; ++i)
        to[i] = from[i] | 0xFF000000u;
    const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
    for (; i + 16 <= count; i += 16)
    {
        const auto* in = reinterpret_cast<const __m128i*>(from + i);
        auto* out = reinterpret_cast<__m128i*>(to + i);
        const __m128i a = _mm_loadu_si128(in), b = _mm_loadu_si128(in + 1), c = _mm_loadu_si128(in + 2),
                      d = _mm_loadu_si128(in + 3);
        _mm_stream_si128(out, _mm_or_si128(a, alpha));
        _mm_stream_si128(out + 1, _mm_or_si128(b, alpha));
        _mm_stream_si128(out + 2, _mm_or_si128(c, alpha));
        _mm_stream_si128(out + 3, _mm_or_si128(d, alpha));
    }
    _mm_sfence();
#endif
    for (; i < count; ++i)
        to[i] = from[i] | 0xFF000000u;
}

} // namespace

struct X11Capture::State
{
    std::shared_ptr<XcbConnection> connection;
    QString openError;
    bool shmAllowed = true;
    bool shmWorks = true;
    xcb_shm_seg_t segment = 0;
    void* memory = nullptr;
    size_t size = 0;
    // The pixels of the last capture. Callers convert a capture and drop it, so the next one
    // usually finds it unshared and fills it again: no allocation, and none of the page faults
    // of megabytes of fresh memory.
    QByteArray pixels;

    ~State() { Detach(); }

    void Detach()
    {
        if (segment && connection && !connection->IsLost())
            xcb_shm_detach(connection->Raw(), segment);
        if (memory)
            munmap(memory, size);
        segment = 0;
        memory = nullptr;
        size = 0;
    }

    // A segment of at least `bytes`; false when shared memory cannot be used here.
    bool Segment(size_t bytes)
    {
        if (!shmAllowed || !shmWorks || !connection->HasShm())
            return false;
        if (segment && size >= bytes)
            return true;
        Detach();
        const int fd = memfd_create("quavrel-capture", MFD_CLOEXEC);
        if (fd < 0)
            return shmWorks = false;
        if (ftruncate(fd, off_t(bytes)) != 0)
        {
            close(fd);
            return shmWorks = false;
        }
        void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped == MAP_FAILED)
        {
            close(fd);
            return shmWorks = false;
        }
        const xcb_shm_seg_t id = xcb_generate_id(connection->Raw());
        // The request takes the descriptor and closes it once sent.
        if (!connection->Succeeds(xcb_shm_attach_fd_checked(connection->Raw(), id, fd, 0)))
        {
            munmap(mapped, bytes);
            return shmWorks = false; // a server on another machine: GetImage from now on
        }
        segment = id;
        memory = mapped;
        size = bytes;
        return true;
    }

    // A bitmap of `area`'s size; with `fill`, every pixel is `background`, else the caller
    // writes every pixel.
    DesktopBitmap Canvas(const QRect& area, bool fill, uint32_t background)
    {
        const qsizetype bytes = qsizetype(area.width()) * area.height() * 4;
        if (pixels.size() != bytes || !pixels.isDetached())
            pixels = QByteArray(bytes, Qt::Uninitialized);
        if (fill)
        {
            auto* p = reinterpret_cast<uint32_t*>(pixels.data());
            std::fill(p, p + bytes / 4, background);
        }
        DesktopBitmap bitmap;
        bitmap.width = area.width();
        bitmap.height = area.height();
        bitmap.bgra = std::move(pixels);
        return bitmap;
    }

    // Hands `bitmap` out, keeping a share of its pixels for the next capture.
    DesktopBitmap Keep(DesktopBitmap bitmap)
    {
        pixels = bitmap.bgra;
        return bitmap;
    }

    // Puts `rows` rows of `width` pixels into `bitmap` at `to`.
    static void Convert(const uint8_t* pixels, size_t width, int rows, uint8_t depth, DesktopBitmap& bitmap, QPoint to)
    {
        const bool opaque = depth != 32;
        auto* target = reinterpret_cast<uint32_t*>(bitmap.bgra.data()) + qsizetype(to.y()) * bitmap.width + to.x();
        const auto* from = reinterpret_cast<const uint32_t*>(pixels);
        // Whole rows of the bitmap lie one after another: one pass.
        const bool contiguous = width == size_t(bitmap.width);
        const size_t lines = contiguous ? 1 : size_t(rows);
        const size_t run = contiguous ? width * size_t(rows) : width;
        for (size_t y = 0; y < lines; ++y)
        {
            uint32_t* row = target + y * size_t(bitmap.width);
            if (opaque)
                CopyOpaque(row, from + y * width, run);
            else
                std::memcpy(row, from + y * width, run * 4);
        }
    }

    // Copies `source` (drawable coordinates) of `drawable` into `bitmap` at `to`.
    QVResult<void> Read(xcb_drawable_t drawable, uint8_t depth, const QRect& source, DesktopBitmap& bitmap, QPoint to)
    {
        if (source.isEmpty())
            return {};
        xcb_connection_t* c = connection->Raw();
        if (BitsPerPixel(c, depth) != 32 || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return QVFailure(QStringLiteral("Screen capture does not support this display's pixel format"));
        const size_t width = size_t(source.width());
        const bool shm = Segment(width * size_t(source.height()) * 4);
        // In bands, each asked for before the one before it is converted: the server copies one
        // band while we convert the previous one, instead of each side waiting for the other's
        // whole picture. (The server sends its replies only once it has run out of requests, so
        // asking for every band at once would gain nothing.)
        const int bandRows = int(std::max<size_t>(1, kBandBytes / (width * 4)));
        auto ask = [&](int y) -> unsigned int
        {
            const int rows = std::min(bandRows, source.height() - y);
            const auto x0 = int16_t(source.x()), y0 = int16_t(source.y() + y);
            const auto w = uint16_t(width), h = uint16_t(rows);
            const unsigned int sequence =
                shm ? xcb_shm_get_image(c, drawable, x0, y0, w, h, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment,
                                        uint32_t(size_t(y) * width * 4))
                          .sequence
                    : xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, x0, y0, w, h, ~0u).sequence;
            xcb_flush(c);
            return sequence;
        };
        bool failed = false;
        unsigned int sequence = ask(0);
        for (int y = 0; y < source.height() && !failed; y += bandRows)
        {
            const int rows = std::min(bandRows, source.height() - y);
            const QPoint at = to + QPoint(0, y);
            const bool more = y + bandRows < source.height();
            if (shm)
            {
                failed = !connection->Reply(xcb_shm_get_image_reply, xcb_shm_get_image_cookie_t{sequence},
                                            "ShmGetImage");
                if (failed)
                    break;
                if (more)
                    sequence = ask(y + bandRows);
                Convert(static_cast<const uint8_t*>(memory) + size_t(y) * width * 4, width, rows, depth, bitmap, at);
                continue;
            }
            auto image = connection->Reply(xcb_get_image_reply, xcb_get_image_cookie_t{sequence}, "GetImage");
            failed = !image || size_t(xcb_get_image_data_length(image.get())) < width * rows * 4;
            if (failed)
                break;
            if (more)
                sequence = ask(y + bandRows);
            Convert(xcb_get_image_data(image.get()), width, rows, depth, bitmap, at);
        }
        if (failed)
            return QVFailure(QStringLiteral("Screen capture failed"));
        return {};
    }
};

X11Capture::X11Capture(const QString& displayName) :
    mState(std::make_unique<State>()), mQueue(QStringLiteral("com.tollmere.quavrel.capture"))
{
    mQueue.Sync([&] {
        auto opened = XcbConnection::Open(displayName, false);
        if (!opened)
        {
            mState->openError = opened.error();
            return;
        }
        mState->connection = *opened;
        XcbConnection& x = *mState->connection;
        if (x.HasComposite())
            x.Check(xcb_composite_redirect_subwindows_checked(x.Raw(), x.Root(), XCB_COMPOSITE_REDIRECT_AUTOMATIC),
                    "CompositeRedirectSubwindows");
    });
}

X11Capture::~X11Capture()
{
    mQueue.Sync([&] { mState.reset(); });
}

void X11Capture::SetSharedMemoryAllowed(bool allowed)
{
    mQueue.Sync([&] {
        mState->shmAllowed = allowed;
        if (!allowed)
            mState->Detach();
    });
}

bool X11Capture::UsesSharedMemory()
{
    bool uses = false;
    mQueue.Sync([&] { uses = mState->connection && mState->shmAllowed && mState->shmWorks && mState->connection->HasShm(); });
    return uses;
}

QVResult<DesktopBitmap> X11Capture::CaptureScreen(const QRect& area)
{
    if (area.width() <= 0 || area.height() <= 0 || area.width() > kMaxSide || area.height() > kMaxSide)
        return QVFailure(QStringLiteral("Capture rectangle is empty or too large"));
    QVResult<DesktopBitmap> result = QVFailure(QString());
    mQueue.Sync([&] {
        if (!mState->connection || mState->connection->IsLost())
        {
            result = QVFailure(DesktopNotAvailable(QStringLiteral("Screen capture")));
            return;
        }
        XcbConnection& x = *mState->connection;
        const QRect root(0, 0, x.Screen().width_in_pixels, x.Screen().height_in_pixels);
        const QRect inside = area.intersected(root);
        // Outside the screen is transparent.
        DesktopBitmap bitmap = mState->Canvas(area, inside != area, 0);
        if (auto read = mState->Read(x.Root(), x.Screen().root_depth, inside, bitmap, inside.topLeft() - area.topLeft());
            !read)
        {
            result = QVFailure(read.error());
            return;
        }
        x.Drain(false);
        result = mState->Keep(std::move(bitmap));
    });
    return result;
}

QVResult<DesktopBitmap> X11Capture::CaptureLayers(const QRect& area, const std::vector<Layer>& layers, bool opaqueBackground)
{
    if (area.width() <= 0 || area.height() <= 0 || area.width() > kMaxSide || area.height() > kMaxSide)
        return QVFailure(QStringLiteral("Capture rectangle is empty or too large"));
    QVResult<DesktopBitmap> result = QVFailure(QString());
    mQueue.Sync([&] {
        if (!mState->connection || mState->connection->IsLost())
        {
            result = QVFailure(DesktopNotAvailable(QStringLiteral("Screen capture")));
            return;
        }
        XcbConnection& x = *mState->connection;
        xcb_connection_t* c = x.Raw();
        DesktopBitmap bitmap = mState->Canvas(area, true, opaqueBackground ? 0xFF000000u : 0);
        for (const Layer& layer : layers)
        {
            const QRect inside = area.intersected(layer.rect);
            if (inside.isEmpty())
                continue;
            auto geometry = x.Reply(xcb_get_geometry_reply, xcb_get_geometry(c, layer.window), "GetGeometry");
            if (!geometry)
                continue; // gone meanwhile
            // The window's own pixmap holds it whole, covered or not; without Composite only
            // its visible part can be read.
            xcb_drawable_t drawable = layer.window;
            xcb_pixmap_t pixmap = XCB_NONE;
            if (x.HasComposite())
            {
                pixmap = xcb_generate_id(c);
                if (x.Succeeds(xcb_composite_name_window_pixmap_checked(c, layer.window, pixmap)))
                    drawable = pixmap;
                else
                    pixmap = XCB_NONE;
            }
            const QRect source = inside.translated(-layer.rect.topLeft());
            auto read = mState->Read(drawable, geometry->depth, source, bitmap, inside.topLeft() - area.topLeft());
            if (pixmap != XCB_NONE)
                xcb_free_pixmap(c, pixmap);
            if (!read)
            {
                result = QVFailure(read.error());
                return;
            }
        }
        x.Drain(false);
        result = mState->Keep(std::move(bitmap));
    });
    return result;
}

} // namespace Platform

#include "Platform/X11/X11Capture.h"

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

#include <xcb/composite.h>
#include <xcb/shm.h>

namespace Platform
{

namespace
{

constexpr int kMaxSide = 32768;

int BitsPerPixel(xcb_connection_t* c, uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it))
        if (it.data->depth == depth)
            return it.data->bits_per_pixel;
    return 0;
}

DesktopBitmap Blank(const QRect& area, bool opaque)
{
    DesktopBitmap bitmap;
    bitmap.width = area.width();
    bitmap.height = area.height();
    bitmap.bgra = QByteArray(qsizetype(bitmap.width) * bitmap.height * 4, '\0');
    if (opaque)
    {
        auto* pixels = reinterpret_cast<uint32_t*>(bitmap.bgra.data());
        std::fill(pixels, pixels + qsizetype(bitmap.width) * bitmap.height, 0xFF000000u);
    }
    return bitmap;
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

    // Copies `source` (drawable coordinates) of `drawable` into `bitmap` at `to`.
    QVResult<void> Read(xcb_drawable_t drawable, uint8_t depth, const QRect& source, DesktopBitmap& bitmap, QPoint to)
    {
        if (source.isEmpty())
            return {};
        xcb_connection_t* c = connection->Raw();
        if (BitsPerPixel(c, depth) != 32 || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return QVFailure(QStringLiteral("Screen capture does not support this display's pixel format"));
        const size_t bytes = size_t(source.width()) * source.height() * 4;
        const uint8_t* pixels = nullptr;
        XcbReply<xcb_get_image_reply_t> image;
        if (Segment(bytes))
        {
            auto reply = connection->Reply(xcb_shm_get_image_reply,
                                           xcb_shm_get_image(c, drawable, int16_t(source.x()), int16_t(source.y()),
                                                             uint16_t(source.width()), uint16_t(source.height()), ~0u,
                                                             XCB_IMAGE_FORMAT_Z_PIXMAP, segment, 0),
                                           "ShmGetImage");
            if (!reply)
                return QVFailure(QStringLiteral("Screen capture failed"));
            pixels = static_cast<const uint8_t*>(memory);
        }
        else
        {
            image = connection->Reply(xcb_get_image_reply,
                                      xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(source.x()),
                                                    int16_t(source.y()), uint16_t(source.width()),
                                                    uint16_t(source.height()), ~0u),
                                      "GetImage");
            if (!image || size_t(xcb_get_image_data_length(image.get())) < bytes)
                return QVFailure(QStringLiteral("Screen capture failed"));
            pixels = xcb_get_image_data(image.get());
        }
        // A window of depth 24 leaves the top byte undefined: the picture is opaque.
        const uint32_t alpha = depth == 32 ? 0 : 0xFF000000u;
        for (int y = 0; y < source.height(); ++y)
        {
            const auto* from = reinterpret_cast<const uint32_t*>(pixels + size_t(y) * source.width() * 4);
            auto* row = reinterpret_cast<uint32_t*>(bitmap.bgra.data()) + qsizetype(to.y() + y) * bitmap.width + to.x();
            if (alpha)
                for (int x = 0; x < source.width(); ++x)
                    row[x] = from[x] | alpha;
            else
                std::memcpy(row, from, size_t(source.width()) * 4);
        }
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
        DesktopBitmap bitmap = Blank(area, false);
        const QRect root(0, 0, x.Screen().width_in_pixels, x.Screen().height_in_pixels);
        const QRect inside = area.intersected(root);
        if (auto read = mState->Read(x.Root(), x.Screen().root_depth, inside, bitmap, inside.topLeft() - area.topLeft());
            !read)
        {
            result = QVFailure(read.error());
            return;
        }
        x.Drain(false);
        result = std::move(bitmap);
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
        DesktopBitmap bitmap = Blank(area, opaqueBackground);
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
        result = std::move(bitmap);
    });
    return result;
}

} // namespace Platform

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <optional>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "HostileClipboardOwner.h"
#include "LogTestSupport.h"
#include "OutsidePrograms.h"
#include "Platform/Clock.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/X11/X11ClipboardReader.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Pasteboard.h"
#include "Platform/X11/XcbConnection.h"
#include "PrivateXServer.h"
#include "TestSupport.h"

using namespace Platform;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

namespace X11PasteboardTests
{

struct ClipCase
{
    const char* name;
    const char* mimeType;
    // The type xclip names; xclip asks for UTF8_STRING unless told otherwise.
    const char* xclipTarget;
    QByteArray data;
};

QByteArray ClipboardPattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xff);
    return bytes;
}

std::vector<ClipCase> Cases()
{
    // Enough of a PNG to be one: the signature and an IHDR chunk, bytes xclip must pass unchanged.
    const QByteArray png =
        QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
                            "0000000d4944415478da63f8cfc0f01f0005000201a4e2b1a40000000049454e44ae426082");
    return {
        {"text", "text/plain;charset=utf-8", "UTF8_STRING",
         QStringLiteral("Grüße — ✓ clipboard\nline two").toUtf8()},
        {"png", "image/png", "image/png", png},
        {"2 MiB", "image/png", "image/png", ClipboardPattern(2 * 1024 * 1024)},
    };
}

QStringList XclipArguments(const QString& display, const char* target)
{
    return {QStringLiteral("-display"),   display,
            QStringLiteral("-selection"), QStringLiteral("clipboard"),
            QStringLiteral("-t"),         QString::fromLatin1(target)};
}

// A requestor on a connection of its own that speaks the protocol by hand, as old clients do:
// it converts the clipboard to a target and reads the property the owner wrote.
class RawRequestor
{
public:
    explicit RawRequestor(const QString& display)
    {
        mConnection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(mConnection)).data;
        mWindow = xcb_generate_id(mConnection);
        xcb_create_window(mConnection, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_flush(mConnection);
    }
    ~RawRequestor() { xcb_disconnect(mConnection); }

    // Asks and goes away without waiting for the answer.
    void ConvertAndVanish(xcb_atom_t target, xcb_atom_t property)
    {
        xcb_convert_selection(mConnection, mWindow, Atom("CLIPBOARD"), target, property, XCB_CURRENT_TIME);
        xcb_destroy_window(mConnection, mWindow);
        xcb_flush(mConnection);
    }

    xcb_atom_t Atom(const char* name)
    {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            mConnection, xcb_intern_atom(mConnection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // The property the owner answered in (None when it refused); nullopt without an answer.
    std::optional<xcb_atom_t> Convert(xcb_atom_t target, xcb_atom_t property)
    {
        xcb_convert_selection(mConnection, mWindow, Atom("CLIPBOARD"), target, property, XCB_CURRENT_TIME);
        xcb_flush(mConnection);
        std::optional<xcb_atom_t> answer;
        // The owner answers from the main loop.
        RunMainLoopUntil(
            [&]
            {
                while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection))
                {
                    if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY)
                        answer = reinterpret_cast<xcb_selection_notify_event_t*>(event)->property;
                    std::free(event);
                }
                return answer.has_value();
            },
            10);
        return answer;
    }
    // The property's type and bytes (type None when it is not set).
    std::pair<xcb_atom_t, QByteArray> Property(xcb_atom_t property)
    {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            mConnection,
            xcb_get_property(mConnection, 0, mWindow, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
            nullptr));
        if (!reply)
            return {XCB_ATOM_NONE, {}};
        return {reply->type, QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                        xcb_get_property_value_length(reply.get()))};
    }
    void SetAtoms(xcb_atom_t property, xcb_atom_t type, const std::vector<xcb_atom_t>& atoms)
    {
        xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mWindow, property, type, 32,
                            uint32_t(atoms.size()), atoms.data());
        xcb_flush(mConnection);
    }

private:
    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mWindow = 0;
};

std::vector<xcb_atom_t> Atoms(const QByteArray& bytes)
{
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(bytes.constData());
    return std::vector<xcb_atom_t>(atoms, atoms + bytes.size() / qsizetype(sizeof(xcb_atom_t)));
}

class X11PasteboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(OutsideProgram("xclip")).isEmpty())
        {
            if (TestSupport::PrivateXServer::Required())
                FAIL() << "xclip is not installed";
            GTEST_SKIP() << "xclip is not installed";
        }
    }
};

TEST_F(X11PasteboardTest, OtherClientsReadWhatWeWrite)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    for (const ClipCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        const qint64 before = pasteboard.ChangeCount();
        ASSERT_TRUE(pasteboard.Write({{QString::fromLatin1(c.mimeType), c.data}}).ok());
        EXPECT_EQ(pasteboard.ChangeCount(), before + 1);
        EXPECT_EQ(pasteboard.Types().value(), QStringList{QString::fromLatin1(c.mimeType)});

        QProcess xclip;
        xclip.start(OutsideProgram("xclip"), XclipArguments(display, c.xclipTarget) << QStringLiteral("-o"));
        // We serve the selection from the event loop while xclip reads.
        ASSERT_TRUE(RunMainLoopUntil([&] { return xclip.state() == QProcess::NotRunning; }, 30));
        EXPECT_EQ(xclip.exitCode(), 0) << xclip.readAllStandardError().toStdString();
        const QByteArray received = xclip.readAllStandardOutput();
        EXPECT_EQ(received.size(), c.data.size());
        EXPECT_TRUE(received == c.data);
        // Our own taking of the selection is not counted twice.
        EXPECT_EQ(pasteboard.ChangeCount(), before + 1);
    }
}

TEST_F(X11PasteboardTest, WeReadWhatOtherClientsWriteAndCountTheirChanges)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    // Nobody owns the clipboard of a new server.
    EXPECT_TRUE(pasteboard.Types().value().isEmpty());
    auto empty = pasteboard.Read(Utf8TextMimeType());
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), QStringLiteral("The clipboard holds no text/plain;charset=utf-8"));

    for (const ClipCase& c : Cases())
    {
        SCOPED_TRACE(c.name);
        // We own the clipboard before xclip takes it, so its taking is a change we must see.
        ASSERT_TRUE(pasteboard.Write({{QStringLiteral("text/html"), "<b>ours</b>"}}).ok());
        const qint64 before = pasteboard.ChangeCount();

        QTemporaryFile file;
        ASSERT_TRUE(file.open());
        file.write(c.data);
        file.flush();
        QProcess xclip;
        // -quiet keeps xclip in the foreground, serving until it loses the selection.
        xclip.start(OutsideProgram("xclip"), XclipArguments(display, c.xclipTarget)
                                                 << QStringLiteral("-quiet") << QStringLiteral("-i")
                                                 << file.fileName());
        ASSERT_TRUE(RunMainLoopUntil([&] { return pasteboard.ChangeCount() > before; }, 10));

        auto types = pasteboard.Types();
        ASSERT_TRUE(types.ok()) << types.error().toStdString();
        EXPECT_EQ(*types, QStringList{QString::fromLatin1(c.mimeType)});
        auto read = pasteboard.Read(QString::fromLatin1(c.mimeType));
        ASSERT_TRUE(read.ok()) << read.error().toStdString();
        EXPECT_EQ(read->size(), c.data.size());
        EXPECT_TRUE(*read == c.data);
        EXPECT_EQ(pasteboard.ChangeCount(), before + 1);

        // Taking the clipboard back ends xclip.
        ASSERT_TRUE(pasteboard.Write({{QStringLiteral("text/html"), "<b>ours</b>"}}).ok());
        ASSERT_TRUE(RunMainLoopUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10));
    }
}

// Clients from before UTF-8 ask for STRING (Latin-1) or TEXT, and some ask for several
// targets at once with MULTIPLE; what we do not hold is refused pair by pair.
TEST(X11Pasteboard, AnswersLegacyTextTargetsAndMultiple)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    const QString text = QStringLiteral("Grüße € ok");
    ASSERT_TRUE(pasteboard.Write({{Utf8TextMimeType(), text.toUtf8()}}).ok());

    RawRequestor requestor(display);
    const xcb_atom_t into = requestor.Atom("RAW_INTO");
    const xcb_atom_t utf8 = requestor.Atom("UTF8_STRING");
    const xcb_atom_t text_ = requestor.Atom("TEXT");
    const xcb_atom_t multiple = requestor.Atom("MULTIPLE");
    const xcb_atom_t png = requestor.Atom("image/png");

    ASSERT_EQ(requestor.Convert(requestor.Atom("TARGETS"), into), into);
    const std::vector<xcb_atom_t> targets = Atoms(requestor.Property(into).second);
    for (xcb_atom_t offered : {xcb_atom_t(XCB_ATOM_STRING), text_, utf8, multiple})
        EXPECT_NE(std::find(targets.begin(), targets.end(), offered), targets.end()) << offered;

    struct Case
    {
        xcb_atom_t target;
        xcb_atom_t type;
        QByteArray bytes;
    };
    // Characters beyond Latin-1 become question marks in STRING.
    const std::vector<Case> cases = {
        {XCB_ATOM_STRING, XCB_ATOM_STRING,
         QByteArray("Gr\xfc\xdf"
                    "e ? ok")},
        {text_, utf8, text.toUtf8()},
        {utf8, utf8, text.toUtf8()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target);
        ASSERT_EQ(requestor.Convert(c.target, into), into);
        EXPECT_EQ(requestor.Property(into), std::make_pair(c.type, c.bytes));
    }
    EXPECT_EQ(requestor.Convert(png, into), xcb_atom_t(XCB_ATOM_NONE));

    // MULTIPLE: each pair answered into its own property, refused ones marked None.
    const xcb_atom_t pairsProperty = requestor.Atom("RAW_PAIRS");
    const xcb_atom_t atomPair = requestor.Atom("ATOM_PAIR");
    const xcb_atom_t first = requestor.Atom("RAW_FIRST"), second = requestor.Atom("RAW_SECOND"),
                     third = requestor.Atom("RAW_THIRD"), fourth = requestor.Atom("RAW_FOURTH");
    requestor.SetAtoms(pairsProperty, atomPair,
                       {XCB_ATOM_STRING, first, png, second, text_, third, multiple, fourth});
    ASSERT_EQ(requestor.Convert(multiple, pairsProperty), pairsProperty);
    const auto answered = requestor.Property(pairsProperty);
    EXPECT_EQ(answered.first, atomPair);
    EXPECT_EQ(Atoms(answered.second), (std::vector<xcb_atom_t>{XCB_ATOM_STRING, first, png, XCB_ATOM_NONE,
                                                               text_, third, multiple, XCB_ATOM_NONE}));
    EXPECT_EQ(requestor.Property(first), std::make_pair(xcb_atom_t(XCB_ATOM_STRING), cases[0].bytes));
    EXPECT_EQ(requestor.Property(second).first, xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(requestor.Property(third), std::make_pair(utf8, text.toUtf8()));
    // MULTIPLE names its pairs in a property; without one there is nothing to answer.
    EXPECT_EQ(requestor.Convert(multiple, XCB_ATOM_NONE), xcb_atom_t(XCB_ATOM_NONE));
}

// An image written only as TIFF is offered as PNG too, converted once when first asked for;
// one written with its own PNG is given as it is.
TEST(X11Pasteboard, OffersATiffOnlyImageAsPngToo)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    int conversions = 0;
    Platform::InstallTiffToPngConverter([&](const QByteArray& tiff) {
        ++conversions;
        return QByteArray("PNG of ") + tiff;
    });
    RawRequestor requestor(display);
    const xcb_atom_t into = requestor.Atom("RAW_INTO");
    const xcb_atom_t png = requestor.Atom("image/png");
    auto offered = [&] {
        EXPECT_EQ(requestor.Convert(requestor.Atom("TARGETS"), into), into);
        const std::vector<xcb_atom_t> targets = Atoms(requestor.Property(into).second);
        return std::count(targets.begin(), targets.end(), png);
    };

    ASSERT_TRUE(pasteboard.Write({{QStringLiteral("image/tiff"), QByteArray("tiff bytes")}}).ok());
    EXPECT_EQ(offered(), 1);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(requestor.Convert(png, into), into);
        EXPECT_EQ(requestor.Property(into), std::make_pair(png, QByteArray("PNG of tiff bytes")));
    }
    EXPECT_EQ(conversions, 1);

    ASSERT_TRUE(pasteboard.Write({{QStringLiteral("image/tiff"), QByteArray("tiff bytes")},
                                  {QStringLiteral("image/png"), QByteArray("own png")}})
                    .ok());
    EXPECT_EQ(offered(), 1) << "listed once";
    ASSERT_EQ(requestor.Convert(png, into), into);
    EXPECT_EQ(requestor.Property(into), std::make_pair(png, QByteArray("own png")));
    EXPECT_EQ(conversions, 1);

    Platform::InstallTiffToPngConverter(nullptr);
    ASSERT_TRUE(pasteboard.Write({{QStringLiteral("image/tiff"), QByteArray("tiff bytes")}}).ok());
    EXPECT_EQ(offered(), 0) << "without a converter only the TIFF";
    EXPECT_EQ(requestor.Convert(png, into), xcb_atom_t(XCB_ATOM_NONE));
}

// A pieced transfer costs us a copy's worth of bookkeeping and a timer: one requestor has at most a
// few under way, and one that stops asking for pieces loses them.
TEST(X11Pasteboard, PiecedTransfersAreCappedPerRequestorAndTimedOut)
{
    QV_PRIVATE_X_SERVER(display, false);
    TestSupport::ScopedTestClock clock;
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    ASSERT_TRUE(pasteboard.Write({{QStringLiteral("image/png"), ClipboardPattern(X11Pasteboard::kIncrementalThreshold + 1)}}).ok());

    RawRequestor greedy(display);
    const xcb_atom_t png = greedy.Atom("image/png");
    const xcb_atom_t incr = greedy.Atom("INCR");
    for (int i = 0; i <= X11Pasteboard::kMaxTransfersPerRequestor; ++i)
    {
        SCOPED_TRACE(i);
        const xcb_atom_t into = greedy.Atom(QByteArray("RAW_PIECED_" + QByteArray::number(i)).constData());
        const bool allowed = i < X11Pasteboard::kMaxTransfersPerRequestor;
        ASSERT_EQ(greedy.Convert(png, into), allowed ? into : xcb_atom_t(XCB_ATOM_NONE));
        if (allowed)
        {
            EXPECT_EQ(greedy.Property(into).first, incr);
        }
    }
    EXPECT_EQ(pasteboard.TransferCount(), size_t(X11Pasteboard::kMaxTransfersPerRequestor));
    // Another requestor is not held back by the first one's transfers.
    RawRequestor other(display);
    const xcb_atom_t into = other.Atom("RAW_OTHER");
    ASSERT_EQ(other.Convert(png, into), into);
    EXPECT_EQ(pasteboard.TransferCount(), size_t(X11Pasteboard::kMaxTransfersPerRequestor) + 1);

    // Nobody asks for a piece.
    clock.Advance(X11Pasteboard::kTransferTimeout + 1);
    EXPECT_EQ(pasteboard.TransferCount(), 0u);
    // A requestor whose transfers timed out may start again.
    const xcb_atom_t again = greedy.Atom("RAW_AGAIN");
    ASSERT_EQ(greedy.Convert(png, again), again);
    EXPECT_EQ(pasteboard.TransferCount(), 1u);
}

// A requestor that asks and disappears before the answer is no news: answering it fails, and the
// failure is dropped rather than logged, however many there are.
TEST(X11Pasteboard, RequestorsThatVanishLeaveNoLogLines)
{
    QV_PRIVATE_X_SERVER(display, false);
    ScopedLogPreferences log({{QStringLiteral("Debug"), QStringLiteral("X11")}});
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    ASSERT_TRUE(pasteboard
                    .Write({{Utf8TextMimeType(), "small"},
                            {QStringLiteral("image/png"), ClipboardPattern(X11Pasteboard::kIncrementalThreshold + 1)}})
                    .ok());
    // Connected first, so that no vanished requestor's window id can come back as its window's.
    RawRequestor last(display);
    for (int i = 0; i < 20; ++i)
    {
        RawRequestor gone(display);
        gone.ConvertAndVanish(gone.Atom(i % 2 ? "image/png" : "UTF8_STRING"), gone.Atom("RAW_GONE"));
    }
    // Requests are served in order: once a later one is answered, the vanished ones were too.
    const xcb_atom_t into = last.Atom("RAW_LAST");
    ASSERT_EQ(last.Convert(last.Atom("TARGETS"), into), into);
    EXPECT_EQ(pasteboard.TransferCount(), 0u);
    for (const QString& line : ScopedLogPreferences::Lines())
        EXPECT_FALSE(line.contains(QLatin1String("X error"))) << line.toStdString();
}

// Another client that owns the clipboard and misbehaves costs one read that fails or gives up
// within its deadline, on the reader queue: the main thread goes on meanwhile.
TEST(X11Pasteboard, AHostileOwnerCostsOneBoundedReadOffTheMainThread)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    using Kind = HostileClipboardOwner::Kind;
    const QString text = Utf8TextMimeType();
    const double deadline = X11ClipboardReader::kDeadlineMilliseconds / 1000.0;
    struct Case
    {
        const char* name;
        Kind kind;
        // Either failure will do; none for a read that succeeds.
        QStringList errors;
    };
    const Case cases[] = {
        {"never answers", Kind::Silent, {QStringLiteral("The clipboard's owner did not answer within 3 seconds")}},
        {"sends without end", Kind::EndlessIncr,
         {QStringLiteral("The clipboard's text/plain;charset=utf-8 is larger than %1 bytes")
              .arg(X11ClipboardReader::kMaxBytes),
          QStringLiteral("The clipboard's owner did not finish sending text/plain;charset=utf-8 within 3 seconds")}},
        {"offers 200,000 made-up targets", Kind::BogusTargets, {}},
    };
    int ticks = 0;
    auto ticker = Platform::Clock::Get().CreateMainTimer([&] { ++ticks; });
    ticker->Arm(0.01, 0.01);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const qint64 before = pasteboard.ChangeCount();
        HostileClipboardOwner owner(display, c.kind);
        ASSERT_TRUE(owner.Owns());
        ASSERT_TRUE(RunMainLoopUntil([&] { return pasteboard.ChangeCount() > before; }));

        std::optional<XPasteboard::FirstEntry> read;
        pasteboard.ReadFirst({text, QStringLiteral("image/png")}, [&](XPasteboard::FirstEntry r) { read = r; });
        EXPECT_FALSE(read) << "the read waited on the main thread";
        const int ticksBefore = ticks;
        ASSERT_TRUE(RunMainLoopUntil([&] { return read.has_value(); }, deadline + 3));
        if (c.kind != Kind::BogusTargets)
        {
            EXPECT_GT(ticks, ticksBefore) << "the main thread's timers ran while the owner stalled";
        }
        if (c.errors.isEmpty())
        {
            ASSERT_TRUE(read->ok()) << read->error().toStdString();
            ASSERT_TRUE(read->value().has_value());
            EXPECT_EQ(read->value()->mimeType, text);
            EXPECT_EQ(read->value()->data, QByteArray(HostileClipboardOwner::kRealText));
        }
        else
        {
            ASSERT_FALSE(read->ok());
            EXPECT_TRUE(c.errors.contains(read->error())) << read->error().toStdString();
        }
        if (c.kind == Kind::EndlessIncr)
        {
            EXPECT_GT(owner.PiecesSent(), 0);
        }
        if (c.kind == Kind::BogusTargets)
        {
            // Only the first offers are named: the real one, last of all, is not among them.
            auto types = pasteboard.Types();
            ASSERT_TRUE(types.ok()) << types.error().toStdString();
            EXPECT_TRUE(types->isEmpty()) << types->join(' ').toStdString();
        }
    }
}

TEST_F(X11PasteboardTest, FailsCleanlyOnceTheServerHasGone)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    ASSERT_TRUE(pasteboard.Write({{Utf8TextMimeType(), "kept"}}).ok());
    const qint64 count = pasteboard.ChangeCount();
    TestSupport::PrivateXServer::Stop();

    auto written = pasteboard.Write({{Utf8TextMimeType(), "lost"}});
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), QStringLiteral("Writing the clipboard is not available on this system"));
    EXPECT_EQ(pasteboard.Read(Utf8TextMimeType()).error(),
              QStringLiteral("Reading the clipboard is not available on this system"));
    EXPECT_FALSE(pasteboard.Types().ok());
    EXPECT_EQ(pasteboard.ChangeCount(), count);
}

TEST(Pasteboard, GoesWithTheInstalledDesktop)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto desktop = X11Desktop::Open(display);
    ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
    XDesktop::Install(*desktop);
    EXPECT_EQ(XPasteboard::Current().Name(), QStringLiteral("x11"));
    XDesktop::Install(XDesktop::Create(QStringLiteral("simulated")));
    EXPECT_EQ(XPasteboard::Current().Name(), QStringLiteral("memory"));
    XDesktop::Install(nullptr);
    EXPECT_EQ(XPasteboard::Current().Name(), QStringLiteral("memory"));
}

TEST(MemoryPasteboard, KeepsEveryTypeAndCountsWrites)
{
    MemoryPasteboard pasteboard;
    EXPECT_TRUE(pasteboard.Types()->isEmpty());
    ASSERT_TRUE(pasteboard
                    .Write({{QStringLiteral("text/plain;charset=utf-8"), "a"},
                            {QStringLiteral("text/rtf"), "{\\rtf1 a}"}})
                    .ok());
    EXPECT_EQ(pasteboard.ChangeCount(), 1);
    EXPECT_EQ(pasteboard.Types().value(),
              (QStringList{QStringLiteral("text/plain;charset=utf-8"), QStringLiteral("text/rtf")}));
    EXPECT_EQ(pasteboard.Read(QStringLiteral("text/rtf")).value(), QByteArray("{\\rtf1 a}"));
    auto missing = pasteboard.Read(QStringLiteral("image/png"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), QStringLiteral("The clipboard holds no image/png"));
    EXPECT_EQ(MimeTypeForFlavour(QStringLiteral("public.png")), QStringLiteral("image/png"));
    EXPECT_EQ(FlavourForMimeType(QStringLiteral("text/rtf")), QStringLiteral("public.rtf"));
}

// A picture's encoding that no client asked for yet is made when one asks, on a worker thread,
// and the request is answered once it is there; its PNG form likewise.
TEST(X11Pasteboard, MakesDeferredContentOffTheMainThreadWhenAsked)
{
    QV_PRIVATE_X_SERVER(display, false);
    auto opened = X11Pasteboard::Open(display);
    ASSERT_TRUE(opened.ok()) << opened.error().toStdString();
    X11Pasteboard& pasteboard = **opened;
    std::atomic<int> made{0}, madeOnMainThread{0};
    auto deferred = std::make_shared<Platform::PasteboardDeferredBytes>(
        [&]
        {
            ++made;
            madeOnMainThread += Platform::IsMainThread() ? 1 : 0;
            return QByteArray("tiff made late");
        });
    std::atomic<int> converted{0}, convertedOnMainThread{0};
    Platform::InstallTiffToPngConverter(
        [&](const QByteArray& tiff)
        {
            ++converted;
            convertedOnMainThread += Platform::IsMainThread() ? 1 : 0;
            return QByteArray("PNG of ") + tiff;
        });
    ASSERT_TRUE(pasteboard.Write({{QStringLiteral("image/tiff"), QByteArray(), deferred}}).ok());
    EXPECT_EQ(made, 0) << "owning the clipboard needs no bytes";

    RawRequestor requestor(display);
    const xcb_atom_t into = requestor.Atom("RAW_INTO");
    const xcb_atom_t tiff = requestor.Atom("image/tiff");
    const xcb_atom_t png = requestor.Atom("image/png");
    ASSERT_EQ(requestor.Convert(requestor.Atom("TARGETS"), into), into);
    EXPECT_EQ(made, 0) << "listing the targets needs no bytes";
    ASSERT_EQ(requestor.Convert(png, into), into);
    EXPECT_EQ(requestor.Property(into), std::make_pair(png, QByteArray("PNG of tiff made late")));
    ASSERT_EQ(requestor.Convert(tiff, into), into);
    EXPECT_EQ(requestor.Property(into), std::make_pair(tiff, QByteArray("tiff made late")));
    EXPECT_EQ(pasteboard.Read(QStringLiteral("image/tiff")).value_or(QByteArray()), QByteArray("tiff made late"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(madeOnMainThread, 0);
    EXPECT_EQ(convertedOnMainThread, 0);

    Platform::InstallTiffToPngConverter(nullptr);
}

} // namespace X11PasteboardTests

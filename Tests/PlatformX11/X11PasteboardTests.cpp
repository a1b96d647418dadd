#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include "Platform/MemoryPasteboard.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Pasteboard.h"
#include "PrivateXServer.h"
#include "TestSupport.h"

using namespace Platform;
using TestSupport::RunMainLoopUntil;

namespace
{

struct ClipCase
{
    const char* name;
    const char* mimeType;
    // The type xclip names; xclip asks for UTF8_STRING unless told otherwise.
    const char* xclipTarget;
    QByteArray data;
};

QByteArray Pattern(qsizetype size)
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
        {"2 MiB", "image/png", "image/png", Pattern(2 * 1024 * 1024)},
    };
}

QStringList XclipArguments(const QString& display, const char* target)
{
    return {QStringLiteral("-display"),   display,
            QStringLiteral("-selection"), QStringLiteral("clipboard"),
            QStringLiteral("-t"),         QString::fromLatin1(target)};
}

class X11PasteboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
        {
            if (TestSupport::PrivateXServer::Required())
                FAIL() << "xclip is not installed";
            GTEST_SKIP() << "xclip is not installed";
        }
    }
};

} // namespace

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
        xclip.start(QStringLiteral("xclip"), XclipArguments(display, c.xclipTarget) << QStringLiteral("-o"));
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
        xclip.start(QStringLiteral("xclip"), XclipArguments(display, c.xclipTarget)
                                                 << QStringLiteral("-quiet") << QStringLiteral("-i")
                                                 << file.fileName());
        ASSERT_TRUE(RunMainLoopUntil([&] { return pasteboard.ChangeCount() > before; }, 10));

        auto types = pasteboard.Types();
        ASSERT_TRUE(types.ok()) << types.error().toStdString();
        EXPECT_TRUE(types->contains(QString::fromLatin1(c.mimeType))) << types->join(u' ').toStdString();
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

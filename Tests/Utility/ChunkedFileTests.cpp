#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <vector>

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>

#include "Support/TestSupport.h"
#include "Utility/Files/BaseFileWrite.h"
#include "Utility/Files/ChunkedFileRead.h"
#include "Utility/Files/ChunkedFileWrite.h"

namespace
{
QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray Filled(int length)
{
    QByteArray data(length, '\0');
    for (int i = 0; i < length; ++i)
        data[i] = static_cast<char>(i * 7 + 1);
    return data;
}

QString TempPath(const QString& name)
{
    return TestSupport::TestRoot() + "/" + name;
}
} // namespace

TEST(ChunkedFile, WorkedBytes)
{
    QByteArray bytes;
    {
        ChunkedFileWrite writer(&bytes);
        ASSERT_FALSE(writer.Error());
        writer.WriteChunk(10005, 258u);
        writer.WriteChunk(10003, QStringLiteral("abc"), 1);
        writer.WriteChunk(10003, QStringLiteral("abc"), 0);
        writer.WriteChunk(10002, Filled(300));
        writer.WriteChunk(10001, Filled(20));
    }
    const QByteArray expected = Hex("15 27 00 40 02 01 00 00") + Hex("13 27 00 31 61 62 63") +
                                Hex("13 27 00 42 00 00 00 00") + Hex("12 27 00 E0 2C 01") + Filled(300) +
                                Hex("11 27 00 D0 14") + Filled(20) + Hex("01 00 00 00");
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));

    ChunkedFileRead reader(&bytes);
    EXPECT_EQ(reader.GetTag(), 10005u);
    EXPECT_EQ(reader.ReadInt(), 258u);
    EXPECT_EQ(reader.GetTag(), 10003u);
    EXPECT_EQ(reader.ReadString(), "abc");
    EXPECT_EQ(reader.ReadString(), "abc");
    EXPECT_EQ(reader.ReadData(), Filled(300));
    EXPECT_EQ(reader.ReadData(), Filled(20));
    EXPECT_EQ(reader.GetTag(), 1u);
    EXPECT_FALSE(reader.Error());
}

TEST(ChunkedFile, LengthClasses)
{
    struct Case
    {
        int length;
        unsigned lengthClass;
        int fieldSize;
    };
    const Case cases[] = {{0, 0, 0},      {12, 12, 0},    {13, 13, 1},    {255, 13, 1},
                          {256, 14, 2},   {65535, 14, 2}, {65536, 15, 4}, {70000, 15, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.length);
        QByteArray bytes;
        {
            ChunkedFileWrite writer(&bytes);
            writer.WriteChunk(0x123456, Filled(c.length));
        }
        ASSERT_EQ(bytes.size(), 4 + c.fieldSize + c.length + 4);
        EXPECT_EQ(static_cast<unsigned char>(bytes[3]) >> 4, c.lengthClass);
        EXPECT_EQ(bytes.left(3), Hex("56 34 12"));
        EXPECT_EQ(static_cast<unsigned char>(bytes[3]) & 0x0F, 0);
        uint32_t field = 0;
        for (int i = c.fieldSize; i-- > 0;)
            field = (field << 8) | static_cast<unsigned char>(bytes[4 + i]);
        if (c.fieldSize)
        {
            EXPECT_EQ(field, static_cast<uint32_t>(c.length));
        }

        ChunkedFileRead reader(&bytes);
        EXPECT_EQ(reader.GetTag(), 0x123456u);
        EXPECT_EQ(reader.ReadData(), Filled(c.length));
        EXPECT_EQ(reader.GetTag(), 1u);
    }
}

TEST(ChunkedFile, ReaderAcceptsLongerClassesThanNeeded)
{
    // 3 bytes of data under tag 7 written with a 4-byte length field.
    const QByteArray bytes = Hex("07 00 00 F0 03 00 00 00 61 62 63 01 00 00 00");
    ChunkedFileRead reader(&bytes);
    EXPECT_EQ(reader.GetTag(), 7u);
    EXPECT_EQ(reader.ReadData(), QByteArray("abc"));
    EXPECT_EQ(reader.GetTag(), 1u);
}

TEST(ChunkedFile, StringIndexing)
{
    QByteArray bytes;
    {
        ChunkedFileWrite writer(&bytes);
        writer.WriteChunk(20, QString(), 1);                // empty: no number
        writer.WriteChunk(21, QStringLiteral("one"), 1);    // number 0
        writer.WriteChunk(22, QStringLiteral("one"), 0);    // reference across tags
        writer.WriteChunk(23, QStringLiteral("two"), 0);    // in full, not numbered
        writer.WriteChunk(24, QStringLiteral("two"), 1);    // number 1
        writer.WriteChunk(25, QStringLiteral("three"), 2);  // neither: nothing at all
        writer.WriteChunk(26, QStringLiteral("two"), 2);    // indexed: a reference even so
        writer.WriteChunk(27, QStringLiteral("é ☃ 😀"), 1); // number 2
        writer.WriteChunk(28, QStringLiteral("é ☃ 😀"), 1);
    }
    EXPECT_EQ(bytes.mid(0, 4), Hex("14 00 00 00"));
    EXPECT_EQ(bytes.mid(11, 8), Hex("16 00 00 42 00 00 00 00"));

    ChunkedFileRead reader(&bytes);
    const std::pair<uint32_t, QString> expected[] = {
        {20, ""}, {21, "one"}, {22, "one"}, {23, "two"}, {24, "two"}, {26, "two"}, {27, "é ☃ 😀"}, {28, "é ☃ 😀"}};
    for (const auto& [tag, text] : expected)
    {
        EXPECT_EQ(reader.GetTag(), tag);
        EXPECT_EQ(reader.ReadString(), text);
    }
    EXPECT_EQ(reader.GetTag(), 1u);
    EXPECT_FALSE(reader.Error());
}

// Short strings are decoded straight from the reader, longer ones from a chunk of their own:
// both sides of the bound, ASCII and not, read back the same, and a short string cut by the end
// of the stream reads as nothing.
TEST(ChunkedFile, StringsOfEveryLengthReadBack)
{
    std::vector<QString> texts;
    for (qsizetype length : {1, 255, 256, 257, 1023, 1024, 5000})
    {
        texts.push_back(QString(length, QLatin1Char('n')));
        // "é" is two bytes: lengths in bytes land on either side of the bound.
        texts.push_back(QString(length / 2, QChar(u'é')) + QString(length % 2, QLatin1Char('n')));
    }
    QByteArray bytes;
    {
        ChunkedFileWrite writer(&bytes);
        for (const QString& text : texts)
            writer.WriteChunk(30, text, 0);
    }
    ChunkedFileRead reader(&bytes);
    for (const QString& text : texts)
    {
        SCOPED_TRACE(text.size());
        EXPECT_EQ(reader.GetTag(), 30u);
        EXPECT_EQ(reader.ReadString(), text);
    }
    EXPECT_EQ(reader.GetTag(), 1u);
    EXPECT_FALSE(reader.Error());

    // 200 bytes claimed, 10 there.
    const QByteArray cut = Hex("02 00 00 D0 C8") + QByteArray(10, 'x');
    ChunkedFileRead cutReader(&cut);
    EXPECT_EQ(cutReader.GetTag(), 2u);
    EXPECT_EQ(cutReader.ReadString(), "");
    EXPECT_TRUE(cutReader.Error());
    EXPECT_EQ(cutReader.GetTag(), 1u);
}

TEST(ChunkedFile, SkippingAnIndexedStringShiftsTheNumbering)
{
    QByteArray bytes;
    {
        ChunkedFileWrite writer(&bytes);
        writer.WriteChunk(5, QStringLiteral("a"), 1);
        writer.WriteChunk(5, QStringLiteral("b"), 1);
        writer.WriteChunk(6, QStringLiteral("b"), 1);
        writer.WriteChunk(6, QStringLiteral("a"), 1);
    }
    for (const bool skipWithData : {false, true})
    {
        ChunkedFileRead reader(&bytes);
        if (skipWithData)
            EXPECT_EQ(reader.ReadData(), QByteArray("a"));
        else
            reader.ReadNothing();
        EXPECT_EQ(reader.ReadString(), "b"); // takes number 0
        EXPECT_EQ(reader.ReadString(), "");  // number 1 is unknown to this reader
        EXPECT_EQ(reader.ReadString(), "b"); // number 0
        EXPECT_EQ(reader.GetTag(), 1u);
    }
}

TEST(ChunkedFile, EmptyInputStandsAtTheEnd)
{
    const QByteArray empty;
    ChunkedFileRead fromData(&empty);
    EXPECT_EQ(fromData.GetTag(), 1u);
    EXPECT_TRUE(fromData.Error());

    const QString path = TempPath("empty.qvchunked");
    ASSERT_TRUE(TestSupport::WriteFile(path, {}));
    ChunkedFileRead fromFile(path);
    EXPECT_EQ(fromFile.GetTag(), 1u);
    EXPECT_TRUE(fromFile.Error());

    ChunkedFileRead missing(TempPath("missing.qvchunked"));
    EXPECT_TRUE(missing.Error());
    ChunkedFileRead nothing(static_cast<const QByteArray*>(nullptr));
    EXPECT_TRUE(nothing.Error());
    EXPECT_EQ(nothing.GetTag(), 1u);
    EXPECT_FALSE(nothing.ReadData().has_value());
    EXPECT_EQ(nothing.ReadString(), "");

    ChunkedFileWrite noWriter(static_cast<QByteArray*>(nullptr));
    EXPECT_TRUE(noWriter.Error());
    noWriter.WriteChunk(3, 4u);
    ChunkedFileWrite noPath(QString{});
    EXPECT_TRUE(noPath.Error());
}

TEST(ChunkedFile, WithoutEndChunkTheLastValueIsLost)
{
    const auto withoutEnd = [](const std::function<void(ChunkedFileWrite&)>& write) {
        QByteArray bytes;
        {
            ChunkedFileWrite writer(&bytes);
            writer.WriteChunk(9, QStringLiteral("kept"), 1);
            write(writer);
        }
        bytes.chop(4);
        return bytes;
    };

    const QByteArray data = withoutEnd([](ChunkedFileWrite& w) { w.WriteChunk(10, QByteArray("xyz")); });
    ChunkedFileRead dataReader(&data);
    EXPECT_EQ(dataReader.ReadString(), "kept");
    EXPECT_FALSE(dataReader.ReadData().has_value());
    EXPECT_EQ(dataReader.GetTag(), 1u);
    EXPECT_TRUE(dataReader.Error());

    const QByteArray number = withoutEnd([](ChunkedFileWrite& w) { w.WriteChunk(10, 77u); });
    ChunkedFileRead intReader(&number);
    intReader.ReadString();
    EXPECT_EQ(intReader.ReadInt(), 0u);
    EXPECT_EQ(intReader.GetTag(), 1u);

    const QByteArray full = withoutEnd([](ChunkedFileWrite& w) { w.WriteChunk(10, QStringLiteral("lost"), 0); });
    ChunkedFileRead fullReader(&full);
    fullReader.ReadString();
    EXPECT_EQ(fullReader.ReadString(), "");

    const QByteArray reference = withoutEnd([](ChunkedFileWrite& w) { w.WriteChunk(10, QStringLiteral("kept"), 1); });
    ChunkedFileRead referenceReader(&reference);
    referenceReader.ReadString();
    EXPECT_EQ(referenceReader.ReadString(), "kept");
    EXPECT_EQ(referenceReader.GetTag(), 1u);
}

TEST(ChunkedFile, DamagedStreamsFailCleanly)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // 4 GB claimed in a stream of 100 bytes.
    QByteArray huge = Hex("02 00 00 F0 FF FF FF FF");
    huge.append(QByteArray(92, 'x'));
    const Case cases[] = {
        {"huge claim", huge},
        {"claim past the end", Hex("02 00 00 E0 00 10") + QByteArray(100, 'x')},
        {"reference of the wrong length", Hex("02 00 00 62 00 00 01 00 00 00")},
        {"unknown reference", Hex("02 00 00 42 05 00 00 00 01 00 00 00")},
        {"bad UTF-8", Hex("02 00 00 21 FF FE 01 00 00 00")},
    };
    const QByteArray truncatedHeader = Hex("02 00 00 F0 10 00");
    ChunkedFileRead truncated(&truncatedHeader);
    EXPECT_EQ(truncated.GetTag(), 1u);
    EXPECT_TRUE(truncated.Error());

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = TempPath("damaged.qvchunked");
        ASSERT_TRUE(TestSupport::WriteFile(path, c.bytes));
        ChunkedFileRead fromFile(path);
        ChunkedFileRead fromData(&c.bytes);
        for (ChunkedFileRead* reader : {&fromFile, &fromData})
        {
            EXPECT_EQ(reader->GetTag(), 2u);
            if (c.name == std::string("huge claim") || c.name == std::string("claim past the end"))
            {
                EXPECT_FALSE(reader->ReadData().has_value());
                EXPECT_TRUE(reader->Error());
            }
            else
                EXPECT_EQ(reader->ReadString(), "");
            EXPECT_EQ(reader->GetTag(), 1u);
        }
    }
}

TEST(ChunkedFile, ReadIntOnAChunkOfAnotherLengthEndsReading)
{
    QByteArray bytes;
    {
        ChunkedFileWrite writer(&bytes);
        writer.WriteChunk(3, QByteArray("abcdef"));
        writer.WriteChunk(4, 5u);
    }
    ChunkedFileRead reader(&bytes);
    EXPECT_EQ(reader.ReadInt(), 0u);
    EXPECT_TRUE(reader.Error());
    EXPECT_EQ(reader.GetTag(), 1u);
}

TEST(ChunkedFile, CloseTwiceWritesOneEndChunk)
{
    QByteArray bytes;
    ChunkedFileWrite writer(&bytes);
    writer.WriteChunk(3);
    writer.Close();
    writer.Close();
    writer.WriteChunk(4); // after Close the stream is gone; nothing is appended
    EXPECT_EQ(bytes, Hex("03 00 00 00 01 00 00 00"));
}

// The stream as pieces is the same stream as in one buffer; a large chunk's data is the
// caller's own bytes, not a copy.
TEST(ChunkedFile, PiecesJoinToTheSameStreamAndShareLargeData)
{
    const QByteArray large = Filled(1024);
    const auto writeAll = [&](ChunkedFileWrite& writer)
    {
        writer.WriteChunk(10, QStringLiteral("type"), 1);
        writer.WriteChunk(11, large);
        writer.WriteChunk(11, Filled(1023));
        writer.WriteChunk(12, 7u);
        writer.WriteChunk(11, large);
        writer.WriteChunk(10, QStringLiteral("type"), 1);
        writer.WriteChunk(13);
        writer.Close();
        writer.WriteChunk(14); // after Close nothing is appended
    };
    QByteArray bytes;
    {
        ChunkedFileWrite writer(&bytes);
        writeAll(writer);
    }
    QList<QByteArray> pieces;
    {
        ChunkedFileWrite writer(&pieces);
        writeAll(writer);
        EXPECT_FALSE(writer.Error());
    }
    EXPECT_EQ(pieces.join(), bytes);
    int shared = 0;
    for (const QByteArray& piece : pieces)
        shared += piece.constData() == large.constData();
    EXPECT_EQ(shared, 2);
    // Two large pieces, each after a gathered piece of what came before it, and one after them.
    EXPECT_EQ(pieces.size(), 5);
}

// Large chunks read from memory refer to the source's buffer: they must outlive the buffer
// and the reader, and changing one must leave its neighbours and the source alone. A source
// that does not own its bytes is copied from instead.
TEST(ChunkedFile, ReadDataOutlivesItsSourceAndChangesAlone)
{
    const QByteArray first = Filled(5000), second = Filled(1024), small = Filled(100);
    QByteArray bytes;
    {
        ChunkedFileWrite writer(&bytes);
        writer.WriteChunk(11, first);
        writer.WriteChunk(11, second);
        writer.WriteChunk(11, small);
        writer.Close();
    }
    const QByteArray expected = bytes;
    for (const bool raw : {false, true})
    {
        SCOPED_TRACE(raw ? "raw source" : "owned source");
        std::vector<QByteArray> read;
        {
            auto* copy = new QByteArray(expected);
            const QByteArray source = raw ? QByteArray::fromRawData(copy->constData(), copy->size()) : *copy;
            ChunkedFileRead reader(&source);
            while (!reader.Error() && reader.GetTag() == 11)
                if (auto data = reader.ReadData())
                    read.push_back(*data);
            EXPECT_FALSE(reader.Error());
            EXPECT_EQ(reader.GetTag(), 1u);
            ASSERT_EQ(read.size(), 3u);
            const auto inSource = [&](const QByteArray& data) {
                return data.constData() >= source.constData() &&
                       data.constData() < source.constData() + source.size();
            };
            EXPECT_EQ(inSource(read[0]), !raw);
            EXPECT_EQ(inSource(read[1]), !raw);
            EXPECT_FALSE(inSource(read[2]));
            if (!raw)
                delete copy; // source keeps the buffer; the reader and the source go next
            else
            {
                std::memset(copy->data(), 0, size_t(copy->size()));
                delete copy; // the raw source's bytes are gone before the data is looked at
            }
        }
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(read[0], first);
        EXPECT_EQ(read[1], second);
        EXPECT_EQ(read[2], small);
        // Changed while others share the buffer: the neighbours keep their bytes.
        read[1][0] = 'Y';
        read[1].append("tail");
        EXPECT_EQ(read[0], first);
        EXPECT_EQ(read[1], 'Y' + second.mid(1) + "tail");
        EXPECT_EQ(read[2], small);
        // The last holder may grow over the bytes that followed it in the buffer.
        read.resize(1);
        read[0].append(Filled(3000));
        read[0][0] = 'X';
        EXPECT_EQ(read[0], 'X' + first.mid(1) + Filled(3000));
    }
    EXPECT_EQ(bytes, expected);
}

TEST(ChunkedFile, FileRoundTripAndReplace)
{
    const QString path = TempPath("round.qvchunked");
    ASSERT_TRUE(TestSupport::WriteFile(path, "old contents"));
    {
        ChunkedFileWrite writer(path);
        ASSERT_FALSE(writer.Error());
        writer.WriteChunk(1001, QStringLiteral("public.utf8-plain-text"), 1);
        writer.WriteChunk(1002, Filled(200000));
        writer.WriteChunk(1001, QStringLiteral("public.utf8-plain-text"), 1);
        writer.WriteChunk(1003, 9u);
        // The target is only replaced at Close.
        EXPECT_EQ(TestSupport::ReadFile(path), QByteArray("old contents"));
        writer.Close();
        EXPECT_FALSE(writer.Error());
    }
    EXPECT_EQ(QDir(TestSupport::TestRoot()).entryList({"round.qvchunked.*"}, QDir::Files).size(), 0);

    ChunkedFileRead reader(path);
    EXPECT_EQ(reader.ReadString(), "public.utf8-plain-text");
    reader.ReadNothing();
    EXPECT_EQ(reader.ReadString(), "public.utf8-plain-text");
    EXPECT_EQ(reader.ReadInt(), 9u);
    EXPECT_EQ(reader.GetTag(), 1u);
    EXPECT_FALSE(reader.Error());

    ChunkedFileRead again(path);
    again.ReadString();
    EXPECT_EQ(again.ReadData(), Filled(200000));
}

// Writes a large stream under a small file-size limit, so that a write fails half-way.
QV_TEST_CHILD(ChunkedFileWriteUnderLimit)
{
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return 3;
    ChunkedFileWrite writer(arguments.value(0));
    writer.WriteChunk(1, Filled(100000));
    writer.Close();
    return writer.Error() ? 0 : 1;
}

TEST(ChunkedFile, FailedWriteLeavesTheTargetAsItWas)
{
    const QString folder = TempPath("failing");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/target.qvchunked";
    const QByteArray original = Filled(1000);
    ASSERT_TRUE(TestSupport::WriteFile(path, original));

    auto child = TestSupport::StartChild("ChunkedFileWriteUnderLimit", {path});
    ASSERT_TRUE(child->waitForFinished(30000));
    EXPECT_EQ(child->exitCode(), 0);
    EXPECT_EQ(TestSupport::ReadFile(path), original);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"target.qvchunked"});

    // A folder that does not exist: no temporary file, an error, nothing created.
    ChunkedFileWrite nowhere(folder + "/missing/target.qvchunked");
    EXPECT_TRUE(nowhere.Error());
    nowhere.WriteChunk(2, 3u);
    nowhere.Close();
    EXPECT_FALSE(QFile::exists(folder + "/missing"));
}

// A save that a crash interrupted leaves "<name>.XXXXXX" beside its file. Those of ours that
// nothing has touched for a minute go; a save under way (a fresh one), other names, links and
// folders stay.
TEST(ChunkedFile, StaleTemporariesOfAnInterruptedSaveAreRemoved)
{
    const QString folder = TempPath("stale");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/History.qvchunked";
    ASSERT_TRUE(TestSupport::WriteFile(path, "kept"));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-120);
    const struct
    {
        const char* name;
        bool stale;   // untouched for two minutes
        bool removed;
    } cases[] = {
        {"History.qvchunked.a1B2c3", true, true},
        {"History.qvchunked.ZZZZZZ", true, true},
        {"History.qvchunked.x9y8z7", false, false},
        {"History.qvchunked.a1B2c", true, false},
        {"History.qvchunked.a1B2c3d", true, false},
        {"History.qvchunked.a1-2c3", true, false},
        {"Other.qvchunked.a1B2c3", true, false},
    };
    for (const auto& c : cases)
    {
        QFile file(folder + "/" + c.name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write("partial") > 0);
        ASSERT_TRUE(file.flush());
        if (c.stale)
        {
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    ASSERT_TRUE(QDir().mkpath(folder + "/History.qvchunked.F0lder"));
    ASSERT_TRUE(QFile::link(path, folder + "/History.qvchunked.L1nked"));

    BaseFileWrite::RemoveStaleTemporaries(path);
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(folder + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(folder + "/History.qvchunked.F0lder").isDir());
    EXPECT_TRUE(QFileInfo(folder + "/History.qvchunked.L1nked").isSymLink());
    EXPECT_EQ(TestSupport::ReadFile(path), "kept");
}

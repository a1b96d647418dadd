// OCR language data: index lines and language names as data-file entries, and downloads from a
// loopback server of gzip files: each file and the index at most once a run, placeholders kept
// after a failure and fetched at the next start, present files kept while their digest matches.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "Defines/QVPreferences.h"
#include "LogTestSupport.h"
#include "LoopbackDataServer.h"
#include "TestSupport.h"
#include "MFramework/TesseractFile.h"
#include "MFramework/TesseractDownload.h"

namespace
{

using TestSupport::DataServer;
using TestSupport::Gzip;
using TestSupport::MD5;

TEST(TesseractFile, ReadsIndexLinesAndLanguageNames)
{
    const std::optional<TesseractFile> deu = TesseractFile::tesseractFileWithCategoryLine(
        QStringLiteral("Languages"),
        QStringLiteral("4113088:0123456789abcdef0123456789abcdef:1460393:a1b2:deu.traineddata:German"));
    ASSERT_TRUE(deu.has_value());
    EXPECT_EQ(deu->size, 4113088);
    EXPECT_EQ(deu->md5, QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(deu->pathname, QStringLiteral("deu.traineddata"));
    EXPECT_EQ(deu->name, QStringLiteral("German"));
    EXPECT_EQ(deu->sizemb(), QStringLiteral("4.1 MB"));
    EXPECT_EQ(deu->fullLanguage(), QStringLiteral("Languages/deu"));
    EXPECT_EQ(deu->description(), QStringLiteral("<TesseractFile Languages/deu.traineddata (4.1 MB)>"));

    const char* const refused[] = {
        "10562727:abcdef:1:ab:osd.traineddata:Orientation",
        "10:abcdef:1:ab:chi_sim_vert.traineddata:Chinese vertical",
        "99999999999999999999:abcdef:1:ab:big.traineddata:Too big",
        "10:ABCDEF:1:ab:deu.traineddata:Upper-case digest",
        "10:abcdef:1:ab:../../x.traineddata:Escapes",
        "10:abcdef:1:ab:.hidden.traineddata:Hidden",
        "10:abcdef:1:ab:deu.traineddata",
        "Languages",
    };
    for (const char* line : refused)
    {
        SCOPED_TRACE(line);
        EXPECT_FALSE(TesseractFile::tesseractFileWithCategoryLine(QStringLiteral("Languages"), QString::fromUtf8(line)));
    }

    const std::pair<const char*, const char*> languages[] = {
        {"Scripts/Latin", "Scripts/Latin.traineddata"},
        {"deu", "Languages/eng.traineddata"},
        {"Other/deu", "Other/eng.traineddata"},
        {"Custom/mine", "Custom/mine.traineddata"},
    };
    for (const auto& [language, expected] : languages)
    {
        const TesseractFile file = TesseractFile::tesseractFileWithLanguage(QString::fromUtf8(language));
        EXPECT_EQ(file.category + QLatin1Char('/') + file.pathname, QString::fromUtf8(expected)) << language;
    }
    EXPECT_EQ(TesseractFile::tesseractFileWithCategoryPathname(QStringLiteral("Custom"), QStringLiteral("chi_sim.traineddata")).name,
              QStringLiteral("chi sim"));

    TesseractFile sized;
    sized.size = 12345678;
    EXPECT_EQ(sized.sizemb(), QStringLiteral("12 MB"));
    sized.size = 9999999;
    EXPECT_EQ(sized.sizemb(), QStringLiteral("10.0 MB"));
}

TEST(TesseractFile, StateFollowsTheDisk)
{
    const TesseractFile file = TesseractFile::tesseractFileWithLanguage(QStringLiteral("Languages/xyz"));
    QDir().mkpath(file.parentPath());
    QFile::remove(file.fullPath());
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(file.error(), QStringLiteral("Language not available"));
    QFile placeholder(file.fullPath());
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.close();
    EXPECT_TRUE(file.downloading());
    EXPECT_EQ(file.error(), QStringLiteral("Language is currently downloading"));
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.write("data");
    placeholder.close();
    EXPECT_TRUE(file.ready());
    EXPECT_FALSE(file.error().has_value());
}

class TesseractDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TesseractDownload::ResetForTesting();
        QDir(TesseractFile::DataFolder()).removeRecursively();
        QVPreferences::Set(QVPreferences::kTesseractDataURLID, mServer.Base());
        mServer.Serve(QStringLiteral("/ocr/tesseract-data/index.txt.gz"), Gzip(Index(kGerman)));
        mServer.Serve(QStringLiteral("/ocr/tesseract-data/Languages/deu.traineddata.gz"), Gzip(kGerman));
    }
    void TearDown() override
    {
        Wait();
        TesseractDownload::ResetForTesting();
        QVPreferences::Set(QVPreferences::kTesseractDataURLID, QString());
    }

    static QByteArray Index(const QByteArray& german)
    {
        return "Languages\n" + QByteArray::number(german.size()) + ':' + MD5(german).toLatin1() +
               ":1:ab:deu.traineddata:German\n10:" + MD5("x").toLatin1() + ":1:ab:fra.traineddata:French\nScripts\n";
    }
    static void Wait() { ASSERT_TRUE(TestSupport::RunMainLoopUntil([] { return TesseractDownload::IsIdle(); }, 20)); }
    // As the engine does at its next start.
    static void Restart()
    {
        TesseractDownload::ResetForTesting();
        TesseractDownload::Start();
    }
    static QString Path(const QString& subpath) { return TesseractFile::DataFolder() + QLatin1Char('/') + subpath; }
    static QByteArray Read(const QString& subpath)
    {
        QFile file(Path(subpath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    const QByteArray kGerman = QByteArray("German trained data ").repeated(500);
    const QString kIndexPath = QStringLiteral("/ocr/tesseract-data/index.txt.gz");
    const QString kGermanPath = QStringLiteral("/ocr/tesseract-data/Languages/deu.traineddata.gz");
    const QString kFrenchPath = QStringLiteral("/ocr/tesseract-data/Languages/fra.traineddata.gz");
    DataServer mServer;
};

TEST_F(TesseractDownloadTest, FetchesTheIndexAndEachFileOnceARun)
{
    TesseractDownload::Download(QStringLiteral("Languages/deu"));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("Languages/deu.traineddata")))) << "the placeholder at once";
    TesseractDownload::Download(QStringLiteral("Languages/deu"));
    Wait();
    EXPECT_EQ(mServer.Requests(kIndexPath), 1);
    EXPECT_EQ(mServer.Requests(kGermanPath), 1);
    EXPECT_EQ(Read(QStringLiteral("Languages/deu.traineddata")), kGerman);
    EXPECT_EQ(Read(QStringLiteral("index.txt")), Index(kGerman));
    EXPECT_EQ(TesseractDownload::IndexText(), QString::fromUtf8(Index(kGerman)));
    EXPECT_TRUE(TesseractFile::tesseractFileWithLanguage(QStringLiteral("Languages/deu")).ready());
}

TEST_F(TesseractDownloadTest, KeepsAFileWhoseDigestMatchesAndReplacesOneThatDiffers)
{
    TesseractDownload::Download(QStringLiteral("Languages/deu"));
    Wait();
    ASSERT_EQ(mServer.Requests(kGermanPath), 1);

    Restart();
    TesseractDownload::Download(QStringLiteral("Languages/deu"));
    Wait();
    EXPECT_EQ(mServer.Requests(kIndexPath), 2);
    EXPECT_EQ(mServer.Requests(kGermanPath), 1) << "the digest matches the index";

    QFile stale(Path(QStringLiteral("Languages/deu.traineddata")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an older edition");
    stale.close();
    Restart();
    TesseractDownload::Download(QStringLiteral("Languages/deu"));
    Wait();
    EXPECT_EQ(mServer.Requests(kGermanPath), 2);
    EXPECT_EQ(Read(QStringLiteral("Languages/deu.traineddata")), kGerman);
}

TEST_F(TesseractDownloadTest, AFailedFetchKeepsItsPlaceholderUntilTheNextStart)
{
    struct Case
    {
        const char* what;
        std::optional<QByteArray> body; // nullopt: 404 with a text body
        const char* logged;
    };
    const Case cases[] = {
        {"not on the server", std::nullopt, "Failed to expand OCR Data File Languages/fra.traineddata"},
        {"not gzip", QByteArray("plain French"), "Failed to expand OCR Data File Languages/fra.traineddata"},
        {"empty", QByteArray(), "Failed to download OCR Data File Languages/fra.traineddata"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ScopedLogPreferences log({});
        const int before = mServer.Requests(kFrenchPath);
        if (c.body)
            mServer.Serve(kFrenchPath, *c.body);
        else
            mServer.Remove(kFrenchPath);
        TesseractDownload::Download(QStringLiteral("Languages/fra"));
        Wait();
        EXPECT_EQ(mServer.Requests(kFrenchPath), before + 1);
        EXPECT_TRUE(TesseractFile::tesseractFileWithLanguage(QStringLiteral("Languages/fra")).downloading());
        EXPECT_EQ(ScopedLogPreferences::Lines().filter(QString::fromUtf8(c.logged)).size(), 1);

        TesseractDownload::Download(QStringLiteral("Languages/fra"));
        Wait();
        EXPECT_EQ(mServer.Requests(kFrenchPath), before + 1) << "not again in this run";

        // The next start finds the placeholder and fetches it again.
        mServer.Serve(kFrenchPath, Gzip("French trained data"));
        Restart();
        Wait();
        EXPECT_EQ(mServer.Requests(kFrenchPath), before + 2);
        EXPECT_EQ(Read(QStringLiteral("Languages/fra.traineddata")), QByteArray("French trained data"));
    }
}

TEST_F(TesseractDownloadTest, RefusesNamesOutsideTheDataFolderAndWorksOnlyWithAServer)
{
    ScopedLogPreferences log({});
    const QString outside = QFileInfo(TesseractFile::DataFolder()).absolutePath() + QStringLiteral("/x.traineddata");
    for (const char* language : {"../x", "Languages/../x", "Languages/.x", "Custom/x", "Languages/", "/x", "x"})
    {
        SCOPED_TRACE(language);
        EXPECT_FALSE(TesseractDownload::IsDownloadableLanguage(QString::fromUtf8(language)));
        TesseractDownload::Download(QString::fromUtf8(language));
    }
    Wait();
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("x.traineddata"))));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Custom/x.traineddata"))));
    EXPECT_EQ(mServer.Requests(kIndexPath), 0);

    QVPreferences::Set(QVPreferences::kTesseractDataURLID, QString());
    TesseractDownload::Download(QStringLiteral("Languages/deu"));
    TesseractDownload::Download(QStringLiteral("Languages/fra"));
    Wait();
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("Languages/deu.traineddata"))));
    EXPECT_EQ(ScopedLogPreferences::Lines().filter(QStringLiteral("Downloading OCR data is not available on this system")).size(), 1);
    EXPECT_EQ(mServer.Requests(kIndexPath), 0);
}

} // namespace

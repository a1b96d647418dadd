// The OCR language pop-ups as the editor fills them from the download index and the data
// folder, the default language, and what choosing a file does (asks before a download, asks the
// engine for the file, remembers the choice).
#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QPushButton>

#include "ActionEditors/Images/TesseractMenus.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/TesseractData.h"
#include "MFramework/TesseractDownload.h"
#include "MFramework/TesseractFiles.h"
#include "Platform/Clock.h"
#include "TestSupport.h"
#include "XCAF/XNotificationCenter.h"

namespace
{

const char kIndex[] = "Languages\n"
                      "\n"
                      "2000000:aa:0:0:fra.traineddata:French\n"
                      "1000000:bb:0:0:deu.traineddata:german\n"
                      "not:an:entry\n"
                      "3000000:cc:0:0:osd.traineddata:Orientation\n"
                      "4113088:dd:0:0:eng.traineddata:English\n"
                      "Other\n"
                      "5:ee:0:0:xyz.traineddata:Elsewhere\n"
                      "Scripts\n"
                      "7000000:ff:0:0:Latin.traineddata:Latin\n"
                      "8:ab:0:0:Han_vert.traineddata:Han vertical\n";

class Owner : public QObject, public TesseractLanguageSelection
{
public:
    void selectAppleVisionLanguage(QObject*) override {}
    void justSelectLanguage(const QString& language) override { selected << language; }
    void revertLanguagePopup() override { ++reverted; }
    QVWindow* parentWindowForLanguageSheet() override { return window; }

    QStringList selected;
    int reverted = 0;
    QVWindow* window = nullptr;
};

class TesseractMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        QDir().mkpath(TesseractFile::DataFolder());
        TestSupport::WriteFile(TesseractFile::DataFolder() + QStringLiteral("/index.txt"), kIndex);
        TesseractDownload::ResetForTesting();
        TesseractDownload::Start();
        QVPreferences::Remove(QVPreferences::kLastTesseractLanguageID);
    }
    void TearDown() override
    {
        NextSnapshot();
        TesseractDownload::ResetForTesting();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }
    // The shared index lives a second.
    static void NextSnapshot()
    {
        if (const auto clock = std::dynamic_pointer_cast<Platform::TestClock>(Platform::Clock::Current()))
            clock->Advance(1.1);
    }
    static void Put(const QString& subpath, const QByteArray& content)
    {
        const QString path = TesseractFile::DataFolder() + QLatin1Char('/') + subpath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        TestSupport::WriteFile(path, content);
        NextSnapshot();
    }
    static QStringList Titles(QVPopUpButton& popup)
    {
        QStringList titles;
        for (QAction* action : popup.menu()->actions())
            titles << (action->isSeparator() ? QStringLiteral("---") : action->text());
        return titles;
    }
    static QVMenuItem* ItemTitled(QVPopUpButton& popup, const QString& title)
    {
        for (QVMenuItem* item : popup.menu()->items())
            if (item->title() == title)
                return item;
        return nullptr;
    }
};

TEST_F(TesseractMenus, IndexSectionsAreReadSortedWithoutOtherHeadersOrLayoutFiles)
{
    const std::shared_ptr<TesseractFiles> files = TesseractFiles::tesseractFiles();
    QStringList languages;
    for (const TesseractFile& file : files->languages())
        languages << file.fullLanguage();
    EXPECT_EQ(languages, (QStringList{"Languages/eng", "Languages/fra", "Languages/deu"}));
    ASSERT_EQ(files->scripts().size(), 1u);
    EXPECT_EQ(files->scripts().front().fullLanguage(), QStringLiteral("Scripts/Latin"));
    EXPECT_TRUE(files->customs().empty());
    EXPECT_FALSE(files->anyDownloaded());
    // The editor's entries carry the index's size and name.
    const TesseractFile deu = TesseractFile::tesseractFileWithLanguage(QStringLiteral("Languages/deu"));
    EXPECT_EQ(deu.name, QStringLiteral("german"));
    EXPECT_EQ(deu.size, 1000000);

    Put(QStringLiteral("Custom/My_Font.traineddata"), "x");
    const std::shared_ptr<TesseractFiles> withCustom = TesseractFiles::tesseractFiles();
    ASSERT_EQ(withCustom->customs().size(), 1u);
    EXPECT_EQ(withCustom->customs().front().name, QStringLiteral("My Font"));
    EXPECT_EQ(withCustom->customs().front().fullLanguage(), QStringLiteral("Custom/My_Font"));
    EXPECT_TRUE(withCustom->anyDownloaded());
}

TEST_F(TesseractMenus, NothingDownloadedOffersTheRememberedLanguageThenTheGroups)
{
    Owner owner;
    QVPopUpButton popup;
    TesseractData::SetLanguagePopupMenuButton(&popup, &owner, QStringLiteral("Languages/eng"));
    EXPECT_EQ(Titles(popup), QStringList{"Select/Download Training Data"});
    TesseractData::FillLanguageMenu(&popup, &owner, QStringLiteral("Languages/eng"));
    EXPECT_EQ(Titles(popup), (QStringList{"Select/Download Training Data", "Languages: English (download 4.1 MB)", "---",
                                          "Languages", "English (download 4.1 MB)", "French (download 2.0 MB)",
                                          "german (download 1.0 MB)", "Scripts", "Latin (download 7.0 MB)"}));
    EXPECT_EQ(popup.indexOfSelectedItem(), 0);
    EXPECT_FALSE(Titles(popup).join(u' ').contains(QStringLiteral("Apple")));
    // Nothing there: a new action keeps its language.
    EXPECT_EQ(TesseractData::UpdateToDefaultValues(true, QStringLiteral("Languages/deu")), QStringLiteral("Languages/deu"));
}

TEST_F(TesseractMenus, DefaultIsTheFirstReadyLanguageWhenTheRememberedOneIsMissing)
{
    Put(QStringLiteral("Scripts/Latin.traineddata"), "script");
    Put(QStringLiteral("Languages/fra.traineddata"), "french");
    Put(QStringLiteral("Languages/deu.traineddata"), "german");
    Put(QStringLiteral("Languages/eng.traineddata"), ""); // being downloaded
    QVPreferences::Set(QVPreferences::kLastTesseractLanguageID, QStringLiteral("Languages/xyz"));
    EXPECT_EQ(TesseractData::DefaultTesseractFile().fullLanguage(), QStringLiteral("Languages/fra"));
    EXPECT_EQ(TesseractData::UpdateToDefaultValues(true, QStringLiteral("Languages/xyz")), QStringLiteral("Languages/fra"));
    EXPECT_EQ(TesseractData::UpdateToDefaultValues(false, QStringLiteral("Languages/xyz")), QStringLiteral("Languages/xyz"));
    EXPECT_EQ(TesseractData::FullNameDisplayTitleForLanguage(QStringLiteral("Languages/eng")),
              QStringLiteral("Languages: English (downloading)"));

    Owner owner;
    QVPopUpButton popup;
    TesseractData::FillLanguageMenu(&popup, &owner, QStringLiteral("Languages/deu"));
    ASSERT_GE(popup.menu()->items().size(), 2);
    EXPECT_EQ(popup.menu()->items().first()->title(), QStringLiteral("Languages: german"));
    EXPECT_EQ(popup.menu()->items().first()->state(), 1);
    EXPECT_EQ(Titles(popup).at(1), QStringLiteral("---"));
}

TEST_F(TesseractMenus, ChoosingAFileAsksTheEngineAndRemembersIt)
{
    QV_REQUIRE_PRIVATE_BUS();
    QStringList requested;
    const int observer = 0;
    XNotificationCenter::AddCocoaObserver(
        &observer,
        [&](const XNotification& notification) {
            requested << notification.userInfo.value_or(QVariantMap()).value(QStringLiteral("Language")).toString();
        },
        QStringLiteral("QV_TesseractRequestDownload"));
    Put(QStringLiteral("Languages/deu.traineddata"), "german");
    Owner owner;
    QVWindow window;
    window.show();
    owner.window = &window;
    QVPopUpButton popup;

    // A file that is there: chosen at once, and still asked for.
    TesseractData::FillLanguageMenu(&popup, &owner, QStringLiteral("Languages/eng"));
    QVMenuItem* german = ItemTitled(popup, QStringLiteral("german"));
    ASSERT_NE(german, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(german->target(), "doTesseractLanguageSelection", Q_ARG(QObject*, german)));
    EXPECT_EQ(owner.selected, QStringList{"Languages/deu"});
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kLastTesseractLanguageID), QStringLiteral("Languages/deu"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(requested, QStringList{"Languages/deu"});

    // An absent file asks first; cancelling changes nothing and redraws the pop-up.
    QVMenuItem* french = ItemTitled(popup, QStringLiteral("French (download 2.0 MB)"));
    ASSERT_NE(french, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(french->target(), "doTesseractLanguageSelection", Q_ARG(QObject*, french)));
    QMessageBox* sheet = nullptr;
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return (sheet = window.findChild<QMessageBox*>()) && sheet->isVisible(); }));
    EXPECT_TRUE(sheet->informativeText().contains(QStringLiteral("2.0 MB")));
    QAbstractButton* cancel = nullptr;
    for (QAbstractButton* button : sheet->buttons())
        if (button->text() == QStringLiteral("Cancel"))
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(TestSupport::RunMainLoopUntil([&] { return owner.reverted == 1; }));
    EXPECT_EQ(owner.selected, QStringList{"Languages/deu"});
    EXPECT_EQ(QVPreferences::Get(QVPreferences::kLastTesseractLanguageID), QStringLiteral("Languages/deu"));
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(requested, QStringList{"Languages/deu"});
    XNotificationCenter::RemoveEveryCocoaObserver(&observer);
}

TEST_F(TesseractMenus, TheEnginesIndexReplacesTheEditorsCopy)
{
    QV_REQUIRE_PRIVATE_BUS();
    XNotificationCenter::PostNotification(QStringLiteral("QV_TesseractUpdateIndex"),
                                          QVariantMap{{QStringLiteral("Index"),
                                                       QStringLiteral("Languages\n1:aa:0:0:ita.traineddata:Italian\n")}});
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_EQ(TesseractDownload::Index(), QStringLiteral("Languages\n1:aa:0:0:ita.traineddata:Italian\n"));
    NextSnapshot();
    ASSERT_EQ(TesseractFiles::tesseractFiles()->languages().size(), 1u);
    EXPECT_EQ(TesseractFiles::tesseractFiles()->languages().front().name, QStringLiteral("Italian"));
}

} // namespace

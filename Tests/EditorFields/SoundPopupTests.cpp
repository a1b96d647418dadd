// The sound pop-up over fixture sound folders (one written with "~"): what it lists by path and
// by name, where the system beep and a picked file go, what the owner receives, and the open
// panel driven through its dialog.
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "EditorFields/Popups/SoundPopupMenuController.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "HIFramework/QVOpenPanel.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "Platform/Platform.h"
#include "PopupsTestSupport.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "XCAF/XErrorHandler.h"

using TestSupport::MenuDriver;
using TestSupport::RunMainLoopUntil;

namespace SoundPopupTests
{
// Enough of each format for its type to be told by name or by content.
const QByteArray kWaveBytes =
    QByteArray("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00", 24) +
    QByteArray("\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00data\x00\x00\x00\x00", 20);
const QByteArray kOggBytes =
    QByteArray("OggS\x00\x02", 6) + QByteArray(22, '\0') + QByteArray("\x01vorbis", 7);

QString WriteSound(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    EXPECT_TRUE(TestSupport::WriteFile(path, bytes));
    return path;
}

class SoundOwner : public QObject, public SoundPopupMenuProtocol
{
public:
    QString systemBeepNameForSoundPopupMenuController(SoundPopupMenuController*) override
    {
        return QStringLiteral("SystemBeep");
    }
    QString systemBeepDisplayNameForSoundPopupMenuController(SoundPopupMenuController*) override
    {
        return QStringLiteral("Chosen Alert");
    }
    QString currentSoundForSoundPopupMenuController(SoundPopupMenuController*) override { return current; }
    void soundPopupMenuControllerSetSound(SoundPopupMenuController*, const QString& sound) override
    {
        received << sound;
        current = sound;
    }
    QString current;
    QStringList received;
};

class SoundPopup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = TestSupport::TestRoot() + QStringLiteral("/sounds-a");
        QDir(mFolder).removeRecursively();
        QDir(QDir::homePath() + QStringLiteral("/Sounds")).removeRecursively();
        SoundPopupMenuController::SetSoundFoldersForTesting(QStringList{
            mFolder, QStringLiteral("~/Sounds"), TestSupport::TestRoot() + QStringLiteral("/no-such")});
        WriteSound(mFolder, QStringLiteral("bell.oga"), kOggBytes);
        WriteSound(mFolder, QStringLiteral("Zap.wav"), kWaveBytes);
        // No extension: its content says what it is.
        WriteSound(mFolder, QStringLiteral("chime"), kWaveBytes);
        WriteSound(mFolder, QStringLiteral("notes.txt"), "not a sound");
        WriteSound(QDir::homePath() + QStringLiteral("/Sounds"), QStringLiteral("bell.oga"), kOggBytes);
        mWindow = new QVWindow(QRectF(100, 100, 420, 200));
        ASSERT_TRUE(TestSupport::ActivateForTest(mWindow));
        mButton = new QVPopUpButton(QRectF(10, 10, 200, 24));
        mWindow->contentView()->addSubview(mButton);
        Make(&mOwner);
    }
    void TearDown() override
    {
        mPopup.reset();
        delete mWindow;
        SoundPopupMenuController::SetSoundFoldersForTesting(std::nullopt);
    }
    // The layout's fixed items below the sounds: a separator, no sound and other sound.
    void Make(QObject* owner)
    {
        mPopup.reset();
        mButton->menu()->clear();
        mPopup = std::make_unique<SoundPopupMenuController>(mButton, owner);
        QVMenu* menu = mButton->menu();
        QVMenuItem* separator = QVMenuItem::separatorItem(menu);
        separator->setTag(98);
        menu->addItem(separator);
        for (const auto& [title, action, tag] :
             {std::tuple{"No Sound", "doNoneSound:", 1}, std::tuple{"Other…", "doOtherSound:", 2}})
        {
            QVMenuItem* item = menu->addItemWithTitle(QString::fromUtf8(title), action);
            item->setTarget(mPopup.get());
            item->setTag(tag);
        }
    }
    QStringList Open(MenuDriver& driver)
    {
        mButton->performClick(nullptr);
        QStringList titles;
        if (!RunMainLoopUntil([&] { return mButton->menu()->isVisible(); }, 5))
            ADD_FAILURE() << "the pop-up did not open";
        for (const MenuDriver::Item& item : driver.Items())
            titles << (item.separator ? QStringLiteral("-") : item.title);
        return titles;
    }
    QStringList Sounds() const
    {
        QStringList sounds;
        for (QVMenuItem* item : mButton->menu()->items())
            if (item->tag() == 0 && !item->isSeparator())
                sounds << item->representedObject().toString();
        return sounds;
    }

    QString mFolder;
    QVWindow* mWindow = nullptr;
    QVPopUpButton* mButton = nullptr;
    SoundOwner mOwner;
    std::unique_ptr<SoundPopupMenuController> mPopup;
};

TEST_F(SoundPopup, PlayableFilesAreToldByNameElseByContent)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
        bool playable;
    } cases[] = {
        {"a.wav", kWaveBytes, true},  {"b.oga", kOggBytes, true},     {"c.flac", "fLaC", true},
        {"d.mp3", "ID3", true},       {"noext", kWaveBytes, true},    {"noext-ogg", kOggBytes, true},
        {"e.txt", kWaveBytes, false}, {"plain", "just words", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SoundPopupMenuController::IsPlayableSoundFile(
                      WriteSound(TestSupport::TestRoot() + QStringLiteral("/kinds"),
                                 QString::fromLatin1(test.name), test.bytes)),
                  test.playable)
            << test.name;
    EXPECT_FALSE(SoundPopupMenuController::IsPlayableSoundFile(mFolder));
}

TEST_F(SoundPopup, ByPathBothCopiesAreListedByName)
{
    mOwner.current = mFolder + QStringLiteral("/Zap.wav");
    mPopup->setInitialButtonDisplayByName(false);
    // Before the first opening: the current sound and the fixed items.
    EXPECT_EQ(Sounds(), QStringList{mOwner.current});
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("Zap"));

    MenuDriver driver(mButton->menu());
    // The beep sorts by its title, slanted; the same file in two folders twice, by path.
    EXPECT_EQ(Open(driver),
              QStringList({"bell", "bell", "chime", "Chosen Alert", "Zap", "-", "No Sound", "Other…"}));
    EXPECT_EQ(Sounds(), QStringList({mFolder + QStringLiteral("/bell.oga"),
                                     QStringLiteral("~/Sounds/bell.oga"), mFolder + QStringLiteral("/chime"),
                                     QStringLiteral("SystemBeep"), mFolder + QStringLiteral("/Zap.wav")}));
    for (QVMenuItem* item : mButton->menu()->items())
        EXPECT_EQ(item->font().italic(), item->title() == QStringLiteral("Chosen Alert"))
            << item->title().toStdString();
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("Zap"));
    PopupsTest::SaveScreen(mButton->menu(), QStringLiteral("SoundMenu"));
    ASSERT_TRUE(driver.Choose(QStringLiteral("chime")));
    EXPECT_EQ(mOwner.received, QStringList{mFolder + QStringLiteral("/chime")});

    // Built once: a sound added later is not listed.
    WriteSound(mFolder, QStringLiteral("later.wav"), kWaveBytes);
    EXPECT_FALSE(Open(driver).contains(QStringLiteral("later")));
    driver.Close();
}

TEST_F(SoundPopup, ByNameOneItemForEachName)
{
    mOwner.current = QStringLiteral("bell");
    mPopup->setInitialButtonDisplayByName(true);
    MenuDriver driver(mButton->menu());
    EXPECT_EQ(Open(driver), QStringList({"bell", "chime", "Chosen Alert", "Zap", "-", "No Sound", "Other…"}));
    EXPECT_EQ(Sounds(), QStringList({"bell", "chime", "SystemBeep", "Zap"}));
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("bell"));
    driver.Close();
}

TEST_F(SoundPopup, NoSoundIsTheEmptyStringAndAMissingSoundStaysListed)
{
    mOwner.current = QString();
    mPopup->setInitialButtonDisplayByName(false);
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("No Sound"));
    MenuDriver driver(mButton->menu());
    Open(driver);
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("No Sound"));
    ASSERT_TRUE(driver.Choose(QStringLiteral("No Sound")));
    ASSERT_EQ(mOwner.received.size(), 1);
    EXPECT_FALSE(mOwner.received[0].isNull());
    EXPECT_TRUE(mOwner.received[0].isEmpty());

    // A sound moved away since is listed and selected, and the owner's value kept.
    Make(&mOwner);
    mOwner.current = QStringLiteral("~/Sounds/moved.oga");
    mPopup->setInitialButtonDisplayByName(false);
    EXPECT_TRUE(Open(driver).contains(QStringLiteral("moved")));
    EXPECT_EQ(mButton->titleOfSelectedItem(), QStringLiteral("moved"));
    driver.Close();
    EXPECT_EQ(mOwner.current, QStringLiteral("~/Sounds/moved.oga"));
}

TEST_F(SoundPopup, OtherSoundsComeFromThePanelOnceEach)
{
    const QString elsewhere = TestSupport::TestRoot() + QStringLiteral("/elsewhere");
    WriteSound(elsewhere, QStringLiteral("gong.wav"), kWaveBytes);
    WriteSound(elsewhere, QStringLiteral("alpha.oga"), kOggBytes);
    mOwner.current = mFolder + QStringLiteral("/Zap.wav");
    mPopup->setInitialButtonDisplayByName(false);
    MenuDriver driver(mButton->menu());
    Open(driver);
    driver.Close();
    const struct
    {
        const char* name;
        QString folder;
        QString typed; // empty: cancelled
        QStringList sounds;
    } cases[] = {
        {"cancelled", elsewhere, QString(), Sounds()},
        {"a listed file", mFolder, QStringLiteral("chime"), Sounds()},
        // Walked in from the top until the first sound not below it.
        {"a new file", elsewhere, QStringLiteral("gong.wav"),
         QStringList({mFolder + QStringLiteral("/bell.oga"), QStringLiteral("~/Sounds/bell.oga"),
                      mFolder + QStringLiteral("/chime"), QStringLiteral("SystemBeep"),
                      elsewhere + QStringLiteral("/gong.wav"), mFolder + QStringLiteral("/Zap.wav")})},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        const QString before = mOwner.current;
        mOwner.received.clear();
        Open(driver);
        ASSERT_TRUE(driver.Choose(QStringLiteral("Other…")));
        auto* panel = qobject_cast<QVOpenPanel*>(qvr::attachedSheet(mWindow));
        ASSERT_TRUE(panel);
        // It starts beside the current sound, its name filled in.
        EXPECT_EQ(panel->directory().absolutePath(), QFileInfo(before).absolutePath());
        EXPECT_FALSE(panel->allowsMultipleSelection());
        if (test.typed.isEmpty())
            panel->reject();
        else
        {
            panel->setDirectory(test.folder);
            auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(test.typed);
            panel->accept();
        }
        ASSERT_TRUE(RunMainLoopUntil([&] { return !qvr::attachedSheet(mWindow); }, 5));
        EXPECT_EQ(Sounds(), test.sounds);
        const QString chosen = test.typed.isEmpty() ? before : test.folder + u'/' + test.typed;
        EXPECT_EQ(mOwner.received, test.typed.isEmpty() ? QStringList() : QStringList{chosen});
        EXPECT_EQ(mButton->selectedItem()->representedObject().toString(), chosen);
    }
}

TEST_F(SoundPopup, WithoutAWindowThePanelIsRefusedAndThePopUpReselected)
{
    Platform::SetProcessRole(Platform::ProcessRole::Editor);
    QStringList alerts;
    XErrorHandler::SetEditorAlertHook([&](const QString&, const QString& text) { alerts << text; });
    QVPopUpButton lonely(QRectF(0, 0, 100, 24));
    SoundPopupMenuController popup(&lonely, &mOwner);
    QVMenuItem* none = lonely.menu()->addItemWithTitle(QStringLiteral("No Sound"), "doNoneSound:");
    none->setTarget(&popup);
    none->setTag(1);
    mOwner.current = QStringLiteral("SystemBeep");
    popup.setInitialButtonDisplayByName(false);
    lonely.selectItemAtIndex(1);
    popup.doOtherSound(nullptr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !alerts.isEmpty(); }, 5));
    EXPECT_EQ(alerts, QStringList{QStringLiteral("No available window for modal sheet open dialog")});
    EXPECT_EQ(lonely.titleOfSelectedItem(), QStringLiteral("Chosen Alert"));
    EXPECT_TRUE(mOwner.received.isEmpty());
    XErrorHandler::SetEditorAlertHook({});
    Platform::SetProcessRole(Platform::ProcessRole::Engine);
}

} // namespace SoundPopupTests

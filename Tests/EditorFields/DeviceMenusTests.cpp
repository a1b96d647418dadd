// The device, browser and symbol menus of the editor panes: the audio devices of the simulated
// sound source, the three browser items, and the symbol table by category.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Actions/Sources/WebBrowserInterface.h"
#include "Defines/QVPreferences.h"
#include "EditorFields/Devices/QVAudioDevicesEditor.h"
#include "EditorFields/Devices/WebBrowserInterfaceEditor.h"
#include "HIFramework/QVMenu.h"
#include "HIFramework/QVMenuItem.h"
#include "MFramework/QVSymbols.h"
#include "Platform/Simulated/SimulatedAudioDevices.h"
#include "TestSupport.h"

namespace DeviceMenusTest
{
struct Shown
{
    QString title;
    QString represented;
    bool checked = false;
    bool enabled = false;

    bool operator==(const Shown&) const = default;
};

std::vector<Shown> ShownItems(const QVMenu& menu)
{
    std::vector<Shown> shown;
    for (QVMenuItem* item : menu.items())
        shown.push_back({item->title(), item->representedObject().toString(),
                         item->state() == QVMenuItem::OnState, item->isEnabled()});
    return shown;
}

void PrintTo(const Shown& item, std::ostream* out)
{
    *out << item.title.toStdString() << " [" << item.represented.toStdString() << "]"
         << (item.checked ? " ✓" : "") << (item.enabled ? "" : " disabled");
}

class DeviceMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDevices->devices = {
            {1,
             QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo"),
             QStringLiteral("Built-in Speakers"),
             false,
             {}},
            {2, QStringLiteral("usb_output.headset"), QStringLiteral("Headset 100%"), false, {}},
            {1, QStringLiteral("alsa_input.mic"), QStringLiteral("Microphone"), true, {}},
        };
        Platform::AudioDevices::Install(mDevices);
    }
    void TearDown() override { Platform::AudioDevices::Install(nullptr); }

    std::shared_ptr<Platform::SimulatedAudioDevices> mDevices =
        std::make_shared<Platform::SimulatedAudioDevices>();
};

TEST_F(DeviceMenus, DevicesAreCheckedByUidOrByNameInAnyCase)
{
    QObject target;
    struct Case
    {
        const char* what;
        AudioDeviceDirectionType direction;
        QString current;
        std::vector<Shown> items;
    } cases[] = {
        {"a name in another case",
         kAudioDeviceDirectionOutput,
         QStringLiteral("built-in speakers"),
         {{"Built-in Speakers", "Built-in Speakers", true, true},
          {"Headset 100%", "Headset 100%%", false, true}}},
        {"a uid",
         kAudioDeviceDirectionOutput,
         QStringLiteral("usb_output.headset"),
         {{"Built-in Speakers", "Built-in Speakers", false, true},
          {"Headset 100%", "Headset 100%%", true, true}}},
        // A uid is compared exactly.
        {"a uid in another case",
         kAudioDeviceDirectionOutput,
         QStringLiteral("USB_OUTPUT.HEADSET"),
         {{"Built-in Speakers", "Built-in Speakers", false, true},
          {"Headset 100%", "Headset 100%%", false, true}}},
        {"the inputs", kAudioDeviceDirectionInput, QString(), {{"Microphone", "Microphone", false, true}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QVMenu menu;
        QVAudioDevicesEditor::FillDeviceMenu(c.direction, c.current, &menu, &target, "doSelectDevice:");
        EXPECT_EQ(ShownItems(menu), c.items);
        for (QVMenuItem* item : menu.items())
        {
            EXPECT_EQ(item->action(), QByteArray("doSelectDevice:"));
            EXPECT_EQ(item->target(), &target);
        }
    }
}

TEST_F(DeviceMenus, WithoutDevicesOneDisabledItemSaysSo)
{
    for (const bool unreadable : {false, true})
    {
        SCOPED_TRACE(unreadable ? "the list cannot be read" : "no devices");
        mDevices->devices.clear();
        mDevices->unreadable = unreadable;
        QVMenu menu;
        menu.addItemWithTitle(QStringLiteral("kept"), "other:");
        QVAudioDevicesEditor::FillDeviceMenu(kAudioDeviceDirectionOutput, QString(), &menu, nullptr,
                                             "doSelectDevice:");
        EXPECT_EQ(ShownItems(menu),
                  (std::vector<Shown>{{"kept", "", false, true}, {"No Devices Found", "", false, false}}))
            << "it only appends";
    }
}

TEST(BrowserMenu, TheThreeBrowsersWithTheActionsOneChecked)
{
    QObject receiver;
    const QList<QVMenuItem*> items =
        WebBrowserInterfaceEditor::ActionMenuExtraItems(WebBrowserInterface::GoogleChrome(), &receiver);
    ASSERT_EQ(items.size(), 3);
    const WebBrowserInterface* browsers[] = {WebBrowserInterface::Safari(),
                                             WebBrowserInterface::GoogleChrome(),
                                             WebBrowserInterface::FrontBrowser()};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(browsers[i]->GetName().toStdString());
        EXPECT_EQ(items[i]->title(), browsers[i]->GetName());
        EXPECT_EQ(items[i]->representedObject().toString(), browsers[i]->GetName());
        EXPECT_EQ(items[i]->action(), QByteArray("doSelectWebBrowser:"));
        EXPECT_EQ(items[i]->target(), &receiver);
        EXPECT_EQ(items[i]->state(), i == 1 ? QVMenuItem::OnState : QVMenuItem::OffState);
    }
    qDeleteAll(items);
}

class SymbolTable : public ::testing::Test
{
protected:
    void SetUp() override { QVSymbols::ResetForTesting(); }
    void TearDown() override
    {
        QFile::remove(QVPreferences::FilePath(QStringLiteral("Symbols.plist")));
        QVSymbols::ResetForTesting();
    }
};

TEST_F(SymbolTable, TheEditorsOwnTableNamesTheThemesSymbols)
{
    ASSERT_TRUE(QVSymbols::HasSymbols()) << "the fallback icon theme has symbolic icons";
    const std::optional<QStringList> categories = QVSymbols::Categories();
    ASSERT_TRUE(categories);
    ASSERT_TRUE(categories->contains(QStringLiteral("Actions")));
    QStringList sorted = *categories;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(*categories, sorted);
    const std::optional<QStringList> actions = QVSymbols::Names(QStringLiteral("Actions"));
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->contains(QStringLiteral("edit-find")));
    // Every name of the table draws.
    for (const QString& name : *actions)
        EXPECT_TRUE(QVSymbols::IconWithName(name)) << name.toStdString();
    EXPECT_FALSE(QVSymbols::Names(QStringLiteral("No Such Category")));
}

TEST_F(SymbolTable, AUserTableInTheSupportFolderWins)
{
    ASSERT_TRUE(
        TestSupport::WriteFile(QVPreferences::FilePath(QStringLiteral("Symbols.plist")),
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<plist version=\"1.0\"><dict>"
                               "<key>zeta</key><array><string>edit-copy</string></array>"
                               "<key>Alpha</key><array><string>edit-find</string><integer>3</integer></array>"
                               "<key>odd</key><string>not a list</string>"
                               "</dict></plist>\n"));
    EXPECT_EQ(QVSymbols::Categories(), (QStringList{"Alpha", "zeta"}));
    EXPECT_EQ(QVSymbols::Names(QStringLiteral("Alpha")), QStringList{"edit-find"});
    // Read once: a table removed afterwards is still the one in use.
    QFile::remove(QVPreferences::FilePath(QStringLiteral("Symbols.plist")));
    EXPECT_EQ(QVSymbols::Categories(), (QStringList{"Alpha", "zeta"}));
}
} // namespace DeviceMenusTest

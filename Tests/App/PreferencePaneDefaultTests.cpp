// Which preference pane a new or reloaded Open Preference Pane action takes: the panes listed in
// the Library folders, by name, "Appearance" first; a pane that still exists stays unless forced.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ActionEditors/AOpenPrefPaneEditor.h"
#include "Actions/Files/AOpenPrefPane.h"
#include "TestSupport.h"

namespace PreferencePaneDefaultTests
{
struct PaneDefaultCase
{
    const char* name;
    std::vector<const char*> panes; // made in the user's PreferencePanes folder
    const char* stored;             // empty: none; else a name in that folder
    bool force;
    const char* expected;           // empty: no pane
};

class PreferencePaneDefault : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mHome.isValid());
        mOldHome = qgetenv("HOME");
        qputenv("HOME", mHome.path().toUtf8());
        AOpenPrefPane::SetPanePathsSource(&AOpenPrefPaneEditor::prefPanePaths);
    }
    void TearDown() override
    {
        AOpenPrefPane::SetPanePathsSource({});
        qputenv("HOME", mOldHome);
    }
    QString Folder() const { return mHome.path() + QStringLiteral("/Library/PreferencePanes"); }

    QTemporaryDir mHome;
    QByteArray mOldHome;
};

TEST_F(PreferencePaneDefault, ChosenByNameWithAppearanceFirstAndKeptUnlessForced)
{
    const PaneDefaultCase cases[] = {
        {"no panes: the alias stays empty", {}, "", true, ""},
        {"no panes: a gone pane stays as stored", {}, "Gone.prefPane", false, ""},
        {"the first by name", {"Keyboard.prefPane", "Displays.prefPane"}, "", true, "Displays.prefPane"},
        {"Appearance before the others", {"Keyboard.prefPane", "Appearance.prefPane", "Displays.prefPane"}, "", true,
         "Appearance.prefPane"},
        {"the comparison is case-sensitive", {"appearance.prefPane", "Zed.prefPane"}, "", true, "Zed.prefPane"},
        {"an existing pane is kept", {"Keyboard.prefPane", "Displays.prefPane"}, "Keyboard.prefPane", false,
         "Keyboard.prefPane"},
        {"forced, an existing pane is replaced", {"Keyboard.prefPane", "Displays.prefPane"}, "Keyboard.prefPane",
         true, "Displays.prefPane"},
        {"a gone pane is replaced", {"Keyboard.prefPane", "Displays.prefPane"}, "Gone.prefPane", false,
         "Displays.prefPane"},
        {"other items are not panes", {"Notes.txt", "Sound.prefPane"}, "", true, "Sound.prefPane"},
    };
    for (const PaneDefaultCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QDir(Folder()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(Folder()));
        for (const char* pane : c.panes)
            ASSERT_TRUE(QDir(Folder()).mkdir(QString::fromUtf8(pane)));

        AOpenPrefPane action;
        if (*c.stored)
            action.SetFilePath(Folder() + "/" + QString::fromUtf8(c.stored));
        action.UpdateToDefaultValues(c.force);

        const std::optional<QString> path = action.GetFilePath();
        if (*c.expected)
        {
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, Folder() + "/" + QString::fromUtf8(c.expected));
        }
        else
            EXPECT_FALSE(path.has_value()) << path->toStdString();
    }
}

TEST_F(PreferencePaneDefault, WithoutAListOfPanesNothingChanges)
{
    AOpenPrefPane::SetPanePathsSource({});
    ASSERT_TRUE(QDir().mkpath(Folder() + "/Displays.prefPane"));
    AOpenPrefPane action;
    action.UpdateToDefaultValues(true);
    EXPECT_FALSE(action.GetFilePath().has_value());
}

} // namespace PreferencePaneDefaultTests

// The editor's first start with the library files it is built with: every built-in addition
// arrives once, as a working group or smart group, and a second start adds nothing again.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "Defines/QVPreferences.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroPreferenceFile.h"
#include "Macros/MMacroSerializedObject.h"
#include "Macros/MMacroSmartGroup.h"
#include "Macros/MacroTestSupport.h"
#include "Platform/Platform.h"
#include "XCAF/XPropertyList.h"

namespace
{
class BuiltInAdditionsTest : public MacroTests::ModelTest
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        MacroTests::ModelTest::SetUp();
        QFile::remove(MMacroPreferenceFile::MacroFilePath());
        QVPreferences::Remove(QVPreferences::kImportedLibrariesID);
    }
    void TearDown() override
    {
        MMacroPreferenceFile::ResetEditorForTesting();
        MMacroDomain::ResetEditorStateForTesting();
        MacroTests::ModelTest::TearDown();
        QFile::remove(MMacroPreferenceFile::MacroFilePath());
        QDir(MMacroPreferenceFile::RevisionsFolder()).removeRecursively();
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    // Names of the macros and smart groups the domain holds.
    QStringList Names() const
    {
        QStringList names;
        MMacroDomain::DoForEveryMacro([&](MMacroGroup*, MMacro* macro) { names << macro->GetName(); });
        std::vector<MMacroSerializedObject*> entries;
        mDomain->GetUnorderedEveryMacroGroupEntry(entries);
        for (MMacroSerializedObject* entry : entries)
            if (dynamic_cast<MMacroSmartGroup*>(entry))
                names << entry->GetName();
        return names;
    }
};

TEST_F(BuiltInAdditionsTest, AFirstStartReceivesEveryLibraryEntryOnce)
{
    // What the library files carry, read independently of the loading code.
    QStringList uids;
    QStringList expected;
    for (const QString& name : QDir(QStringLiteral(":/Editor/Libraries")).entryList({QStringLiteral("*.qvlibrary")}))
    {
        QFile file(QStringLiteral(":/Editor/Libraries/") + name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const auto entry = PlistDictionary(*PlistFromData(file.readAll()));
        ASSERT_TRUE(entry) << name.toStdString();
        uids << *PlistString(entry->value(QStringLiteral("UID")));
        const std::optional<QVariantList> items = PlistArray(entry->value(QStringLiteral("Items")));
        ASSERT_TRUE(items) << name.toStdString();
        for (const QVariant& item : *items)
        {
            const QVariantMap map = *PlistDictionary(item);
            if (map.contains(QStringLiteral("SearchStrings")))
                expected << *PlistString(map.value(QStringLiteral("Name")));
            for (const QVariant& macro : PlistArray(map.value(QStringLiteral("Macros"))).value_or(QVariantList()))
                expected << *PlistString(PlistDictionary(macro)->value(QStringLiteral("Name")));
        }
    }
    ASSERT_EQ(uids.size(), 12);

    MMacroPreferenceFile::InitialLoadAllMacros();
    MMacroPreferenceFile::WaitForSavesToFinish();
    QStringList names = Names();
    for (const QString& name : expected)
        EXPECT_EQ(names.count(name), 1) << name.toStdString();
    const QVariantList imported = QVPreferences::Get(QVPreferences::kImportedLibrariesID);
    for (const QString& uid : uids)
        EXPECT_EQ(imported.count(uid), 1) << uid.toStdString();
    EXPECT_EQ(mDomain->GetMacroPreferencesVersion(), 102u);
    const QByteArray first = MMacroPreferenceFile::SavedData();
    EXPECT_EQ(TestSupport::ReadFile(MMacroPreferenceFile::RevisionsFolder() + QStringLiteral("/0000_01_04.plist")), first);
    EXPECT_EQ(TestSupport::ReadFile(MMacroPreferenceFile::RevisionsFolder() + QStringLiteral("/9999_01_01.plist")), first);

    // The saved file is of the current version: the next start brings nothing in again.
    MMacroPreferenceFile::ResetEditorForTesting();
    MacroTests::ModelTest::TearDown();
    MacroTests::ModelTest::SetUp();
    MMacroPreferenceFile::InitialLoadAllMacros();
    MMacroPreferenceFile::WaitForSavesToFinish();
    names = Names();
    for (const QString& name : expected)
        EXPECT_EQ(names.count(name), 1) << name.toStdString();
}
} // namespace

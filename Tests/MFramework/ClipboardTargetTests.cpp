// Which clipboard an action uses: the saved keys of each kind, finding a named clipboard again
// by name, and the trigger clipboard, which follows the executing macro's trigger value and
// writes a history entry back so later actions of the macro still find it.
#include <gtest/gtest.h>

#include "Engine/QVInstallHooks.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/ClipboardTarget.h"
#include "MFramework/TriggerClipboard.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "Platform/MemoryPasteboard.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace
{

std::shared_ptr<XClipboardDataSet> Text(const char* text)
{
    return XClipboardDataSet::MakeShared(QVStyledText::FromPlain(QString::fromUtf8(text)));
}

class ClipboardTargetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        Platform::XPasteboard::Install(std::make_shared<Platform::MemoryPasteboard>());
        CSClipboardDomain::Start();
        TriggerClipboard::SetTriggerValueHooks([this] { return mTriggerValue; },
                                               [this](const QString& oldValue, const QString& newValue)
                                               {
                                                   if (oldValue == mTriggerValue)
                                                       mTriggerValue = newValue;
                                               });
    }
    void TearDown() override
    {
        CSClipboardDomain::Stop();
        Platform::XPasteboard::Install(nullptr);
        InstallInputHooks();
    }

    QString mTriggerValue;
};

TEST_F(ClipboardTargetTest, EachKindSavesItsKeysAndLoadsBack)
{
    const auto clip = CSClipboardDataSet::MakeShared(QStringLiteral("Notes"), QStringLiteral("CLIP-1"));
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    struct Case
    {
        QString generic;
        QVariantMap keys;
    };
    const Case cases[] = {
        {"SystemClipboard", {}},
        {"TriggerClipboard", {{"PreUseTriggerClipboard", true}}},
        {"CLIP-1",
         {{"PreUseNamedClipboard", true},
          {"PreNamedClipboardUID", "CLIP-1"},
          {"PreNamedClipboardRedundantDisplayName", "Notes"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.generic.toStdString());
        ClipboardTarget target;
        target.SetGenericNamedClipboardUID(c.generic);
        QVariantMap saved;
        target.SaveToDictionary(saved, QStringLiteral("Pre"));
        EXPECT_TRUE(PlistEqual(saved, c.keys));
        ClipboardTarget loaded(ClipboardTarget::kTriggerClipboard);
        loaded.InitializeFromDictionary(saved, QStringLiteral("Pre"));
        EXPECT_EQ(loaded.GetGenericNamedClipboardUID(), c.generic);
        EXPECT_TRUE(loaded == target);
    }

    // Both flags: the trigger clipboard. A flag of another type counts as missing.
    ClipboardTarget both;
    both.InitializeFromDictionary({{"UseTriggerClipboard", true}, {"UseNamedClipboard", true}}, QString());
    EXPECT_EQ(both.GetKind(), ClipboardTarget::kTriggerClipboard);
    both.InitializeFromDictionary({{"UseTriggerClipboard", "yes"}}, QString());
    EXPECT_EQ(both.GetKind(), ClipboardTarget::kSystemClipboard);
}

TEST_F(ClipboardTargetTest, NamedClipboardsAreFoundByNameMadeOnReadingAndMissedOnWriting)
{
    const auto clip = CSClipboardDataSet::MakeShared(QStringLiteral("Snippets"), QStringLiteral("NEW-UID"));
    clip->SetClipboardDataSet(Text("kept"));
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    ClipboardTarget target;
    target.InitializeFromDictionary({{"UseNamedClipboard", true},
                                     {"NamedClipboardUID", "DELETED-UID"},
                                     {"NamedClipboardRedundantDisplayName", "Snippets"}},
                                    QString());
    EXPECT_EQ(target.GetClipboardDataSet()->PlainText(), QStringLiteral("kept"));
    EXPECT_EQ(target.GetGenericNamedClipboardUID(), QStringLiteral("NEW-UID"));

    ClipboardTarget missing;
    missing.InitializeFromDictionary({{"UseNamedClipboard", true},
                                      {"NamedClipboardUID", "GONE"},
                                      {"NamedClipboardRedundantDisplayName", "Gone"}},
                                     QString());
    EXPECT_EQ(missing.WriteClipboardDataSet(Text("lost")).error(),
              QStringLiteral("could not find named clipboard Gone"));
    const int before = CSClipboardDomain::ClipListSize();
    EXPECT_TRUE(missing.GetClipboardDataSet()->IsEmpty());
    EXPECT_EQ(CSClipboardDomain::ClipListSize(), before + 1);
    EXPECT_TRUE(missing.WriteClipboardDataSet(Text("now there")));
}

TEST_F(ClipboardTargetTest, TheTriggerClipboardFollowsTheTriggerValue)
{
    // Not run from a clipboard: the system clipboard, both ways.
    const ClipboardTarget trigger(ClipboardTarget::kTriggerClipboard);
    ASSERT_TRUE(trigger.WriteClipboardDataSet(Text("system")));
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("system"));
    EXPECT_EQ(trigger.GetClipboardDataSet()->PlainText(), QStringLiteral("system"));

    // Run from a history entry: writing replaces the entry and renames the trigger value, so a
    // second read in the same macro sees the new contents.
    const auto entry = Text("history entry");
    XClipboardHistory::PlaceInClipboard(entry, false);
    XClipboardHistory::PlaceInClipboard(Text("newer"), false);
    mTriggerValue = entry->GetClipboardTriggerValue();
    EXPECT_TRUE(mTriggerValue.startsWith(QStringLiteral("QVClipboardHistory:")));
    EXPECT_EQ(TriggerClipboard::GetClipboardDataSet(false)->PlainText(), QStringLiteral("history entry"));
    ASSERT_TRUE(trigger.WriteClipboardDataSet(Text("rewritten")));
    EXPECT_EQ(mTriggerValue, Text("rewritten")->GetClipboardTriggerValue());
    EXPECT_EQ(trigger.GetClipboardDataSet()->PlainText(), QStringLiteral("rewritten"));
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), QStringLiteral("newer"));

    // Run from a named clipboard, which then goes away.
    const auto clip = CSClipboardDataSet::MakeShared(QStringLiteral("Palette"), QStringLiteral("PAL-1"));
    CSClipboardDomain::InsertClipDataSet(clip, QString());
    mTriggerValue = TriggerClipboard::TriggerValueForNamedClipboard(QStringLiteral("PAL-1"));
    EXPECT_EQ(mTriggerValue, QStringLiteral("QVNamedClipboard:PAL-1"));
    ASSERT_TRUE(trigger.WriteClipboardDataSet(Text("into palette")));
    EXPECT_EQ(clip->GetClipboardDataSet()->PlainText(), QStringLiteral("into palette"));
    mTriggerValue = TriggerClipboard::TriggerValueForNamedClipboard(QStringLiteral("NO-SUCH"));
    EXPECT_EQ(trigger.WriteClipboardDataSet(Text("x")).error(),
              QStringLiteral("could not find named trigger clipboard"));
    EXPECT_EQ(TriggerClipboard::TriggerValueForClipboardHistory(QStringLiteral("ab")),
              QStringLiteral("QVClipboardHistory:ab"));
}

} // namespace

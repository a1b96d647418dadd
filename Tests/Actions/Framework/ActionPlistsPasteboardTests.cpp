// Actions offered on the clipboard: recognising action property lists in text, and taking
// copied actions from the clipboard with action UIDs of their own.
#include <gtest/gtest.h>

#include "Actions/Framework/ActionPlists.h"
#include "Actions/Framework/HActionList.h"
#include "Macros/MMacroDomain.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Platform.h"
#include "XCAF/XPropertyList.h"

namespace
{
QString XML(const QVariant& value)
{
    return QString::fromUtf8(*PlistToData(value, PlistFormat::XML));
}

const QVariantMap kComment{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                           {QStringLiteral("Title"), QStringLiteral("note")},
                           {QStringLiteral("Text"), QString()},
                           {QStringLiteral("ActionUID"), qint64(7)}};

TEST(ActionPlistsText, RecognisedByTagAndByContent)
{
    const QString dictionaryXML = XML(kComment);
    // The body of the property list, without the XML declaration and the plist element.
    const QString bare = dictionaryXML.mid(dictionaryXML.indexOf(QLatin1String("<dict>")))
                             .section(QLatin1String("</plist>"), 0, 0)
                             .trimmed();
    const struct
    {
        const char* why;
        QString text;
        bool recognised;
    } cases[] = {
        {"a whole XML property list of one action", dictionaryXML, true},
        {"a bare <dict", bare, true},
        {"an array whose first element is an action", XML(QVariantList{kComment, QStringLiteral("x")}), true},
        {"an array whose first element is not", XML(QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("x")}}, kComment}), false},
        {"an empty array", XML(QVariantList()), false},
        {"a dictionary without the type key", XML(QVariantMap{{QStringLiteral("Name"), QStringLiteral("x")}}), false},
        {"another tag", QStringLiteral("<string>") + bare, false},
        {"leading space", QStringLiteral(" ") + dictionaryXML, false},
        {"not a property list", QStringLiteral("<dict><key>MacroActionType</key>"), false},
        {"empty", QString(), false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.why);
        EXPECT_EQ(ActionPlists::StringIsActionPlist(each.text), each.recognised);
    }
}

class ActionPlistsPasteboard : public ::testing::Test
{
protected:
    // Pasting is the editor's: its registry of action UIDs tells copies apart.
    void SetUp() override
    {
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        MMacroDomain::ResetEditorStateForTesting();
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
    }
    void TearDown() override
    {
        Platform::XPasteboard::Install(nullptr);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
        MMacroDomain::ResetEditorStateForTesting();
    }
    void Offer(const QString& type, const QByteArray& bytes) { ASSERT_TRUE(mPasteboard->Write({{type, bytes}})); }

    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
};

TEST_F(ActionPlistsPasteboard, CopiedActionsComeWithUIDsOfTheirOwn)
{
    HActionList actions;
    EXPECT_FALSE(ActionPlists::PasteboardHasActions());
    EXPECT_FALSE(ActionPlists::GetPasteboardActions(actions));

    // Two copies of one action: they may not share its UID.
    Offer(ActionPlists::ActionArrayType(), *PlistToData(QVariantList{kComment, kComment}, PlistFormat::Binary));
    EXPECT_TRUE(ActionPlists::PasteboardHasActions());
    ASSERT_TRUE(ActionPlists::GetPasteboardActions(actions));
    ASSERT_EQ(actions.Count(), 2);
    EXPECT_NE(actions.GetAction(0)->GetActionUID(), actions.GetAction(1)->GetActionUID());
    EXPECT_NE(actions.GetAction(1)->GetActionUID(), 0);

    // Plain text of action XML, and text that is not.
    Offer(Platform::Utf8TextMimeType(), XML(QVariantList{kComment}).toUtf8());
    EXPECT_TRUE(ActionPlists::PasteboardHasActions());
    ASSERT_TRUE(ActionPlists::GetPasteboardActions(actions));
    EXPECT_EQ(actions.Count(), 1) << "the list is emptied first";
    Offer(Platform::Utf8TextMimeType(), QByteArrayLiteral("just words"));
    EXPECT_FALSE(ActionPlists::PasteboardHasActions());
    EXPECT_FALSE(ActionPlists::GetPasteboardActions(actions));
    EXPECT_EQ(actions.Count(), 0);
    Offer(ActionPlists::ActionArrayType(), QByteArrayLiteral("not a property list"));
    EXPECT_FALSE(ActionPlists::GetPasteboardActions(actions));
}
} // namespace

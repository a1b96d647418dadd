#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

#include "Descriptions/Macros/MacroSummaries.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroGroup.h"
#include "Macros/MMacroSmartGroup.h"

namespace
{
QVariant FromJSON(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << json.data();
    return document.toVariant();
}

// Inline images as IMG, so that the cases read as the text they check.
std::string Readable(QString html)
{
    static const QRegularExpression image(QStringLiteral("src=\"data[^\"]*\""));
    html.replace(image, QStringLiteral("src=IMG"));
    return html.toStdString();
}

// The group owns its macros; the first is the one a case looks at.
struct GroupWithMacro
{
    explicit GroupWithMacro(const QByteArray& macro, const QByteArray& group = R"("Name": "Tools")")
        : group(FromJSON("{" + group + R"(, "UID": "5B1A0000-0000-4000-8000-000000000001", "Macros": [)" + macro + "]}"))
    {
        this->group.DoForEveryMacro([&](MMacro* m) {
            if (!first)
                first = m;
        });
    }
    MMacroGroup group;
    MMacro* first = nullptr;
};

const char* const kMacroHead = "\n<div class=\"MacroEntry Macro\">\n";

TEST(MacroSummary, MacroWithNothingSaysSo)
{
    GroupWithMacro fixture(R"({"Name": "Empty", "UID": "5B1A0000-0000-4000-8000-0000000000A1", "Triggers": [], "Actions": []})");
    ASSERT_TRUE(fixture.first);
    EXPECT_EQ(Readable(MacroSummaries::MacroDisplayHTML(*fixture.first)),
              std::string(kMacroHead) +
                  "\n"
                  "<h1><img src=IMG alt=\"Macro icon\" width=\"32\" height=\"32\" />Empty </h1>\n"
                  "<div class=\"Triggers\">\n"
                  "\n"
                  "\t<h2>No triggers specified.</h2>\n"
                  "\n"
                  "</div>\n"
                  "<div class=\"Actions\">\n"
                  "\n"
                  "\t<h2>Will do nothing.</h2>\n"
                  "\n"
                  "</div>\n"
                  "</div>\n");
}

TEST(MacroSummary, MacroShowsGroupOnlyWhenAskedAndItsTriggersAndActions)
{
    GroupWithMacro fixture(R"({"Name": "Paste <Date>", "UID": "5B1A0000-0000-4000-8000-0000000000A2", "IsActive": false,
        "Triggers": [{"MacroTriggerType": "HotKey", "KeyCode": 0, "Modifiers": 256, "FireType": "Pressed"}],
        "Actions": [{"MacroActionType": "Comment", "Title": "Note", "Text": ""}]})",
                           R"("Name": "Tools & Co")");
    ASSERT_TRUE(fixture.first);
    const std::string without = Readable(MacroSummaries::MacroDisplayHTML(*fixture.first, false));
    const std::string with = Readable(MacroSummaries::MacroDisplayHTML(*fixture.first, true));
    EXPECT_EQ(without.find("GroupName"), std::string::npos);
    EXPECT_NE(with.find("<div class=\"GroupName\">\n\t<p>Tools &#38; Co</p>\n</div>\n"), std::string::npos) << with;
    EXPECT_NE(without.find("Paste &#60;Date&#62; <span class=\"Disabled\"> &nbsp;(Disabled)</span></h1>"),
              std::string::npos)
        << without;
    EXPECT_NE(without.find("\t<h2>Triggered by any of the following:</h2>\n\t<ul class=\"IconList\">\n\t\t\n\t\t\t<li><img "
                           "src=IMG alt=\"Trigger icon\" width=\"16\" height=\"16\" /><span class=\"IconTitle\">"),
              std::string::npos)
        << without;
    EXPECT_NE(without.find("\t<h2>Will execute the following actions:</h2>\n\t<ul class=\"IconList\">\n\t\t\n\t\t\t<li>\n"
                           "<div class=\"ActionComment\">"),
              std::string::npos)
        << without;
    const QVariantList triggers = MacroSummaries::TriggersDisplayContent(*fixture.first);
    ASSERT_EQ(triggers.size(), 1);
    EXPECT_FALSE(triggers[0].toMap().value("description").toString().isEmpty());
}

struct GroupCase
{
    const char* what;
    QByteArray settings;
    std::string expected;
};

const std::string kGroupHead = "\n<div class=\"MacroEntry MacroGroup\">\n<h1><img src=IMG  width=\"32\" height=\"32\" />";
const std::string kAllApps = "\n<div class=\"Targetting\">\n<h2>Available in all applications.</h2>\n\n</div>\n";
const std::string kAnyWindow = "\n<div class=\"Targetting\">\n<h2>Whatever the front window.</h2>\n</div>\n";

TEST(MacroSummary, GroupBlocksFollowItsSettings)
{
    const std::vector<GroupCase> cases = {
        {"Normal activation, every application", R"("Name": "Tools")",
         kGroupHead + "Tools </h1>\n" + kAllApps + "\n" + kAnyWindow + "\n\n\n</div>\n"},
        {"inactive: only the menu-bar block stays",
         R"("Name": "Tools", "IsActive": false, "DisplayInMenuBar": {"Display": true})",
         kGroupHead + "Tools <span class=\"Disabled\"> (Disabled)</span></h1>\n" +
             "\n<div class=\"DisplayInMenuBar\">\n<h2>Shown in the menu bar with the macro group icon.</h2>\n\n\n\n\n"
             "</div>\n\n</div>\n"},
        {"disabled on this Mac", R"("Name": "Tools", "EnabledExceptionMacs": [])",
         kGroupHead + "Tools <span class=\"Disabled\"> (Disabled on This Mac)</span></h1>\n\n</div>\n"},
        {"a palette group with nothing set", R"("Name": "Tools", "Activate": "WithPalette")",
         kGroupHead + "Tools </h1>\n" + kAllApps + "\n" + kAnyWindow + "\n" +
             "\n<div class=\"Activate\">\n\t<h2>Shows or hides a palette when&#58;</h2>\n\t<ul>\n\n\n\n\n"
             "\t\t<li>Manually activated by an action.</li>\n\n\t</ul>\n</div>\n\n\n</div>\n"},
        {"a front-window title", R"("Name": "Tools", "FocussedWindowConditionType": "TitleContains", "FocussedWindowTitle": "Report")",
         kGroupHead + "Tools </h1>\n" + kAllApps + "\n" +
             "\n<div class=\"Targetting\">\n<h2>When the front window’s title contains “Report”.</h2>\n</div>\n\n\n\n</div>\n"},
        {"a title with markup shows as text", R"("Name": "Tools", "FocussedWindowConditionType": "TitleContains", "FocussedWindowTitle": "<b>R&D</b>")",
         kGroupHead + "Tools </h1>\n" + kAllApps + "\n" +
             "\n<div class=\"Targetting\">\n<h2>When the front window’s title contains “&lt;b&gt;R&amp;D&lt;/b&gt;”.</h2>\n</div>\n\n\n\n</div>\n"},
    };
    for (const GroupCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        MMacroGroup group(FromJSON("{" + c.settings + R"(, "UID": "5B1A0000-0000-4000-8000-000000000002", "Macros": []})"));
        EXPECT_EQ(Readable(MacroSummaries::GroupDisplayHTML(group)), c.expected);
    }
}

TEST(MacroSummary, ActivationListsEveryWayItIsTriggered)
{
    MMacroGroup group(FromJSON(R"({"Name": "Tools", "UID": "5B1A0000-0000-4000-8000-000000000003", "Macros": [],
        "Activate": "OnceWithPalette", "PaletteUnderMouse": true, "AddToStatusMenu": true, "AddToMacroPalette": true})"));
    EXPECT_EQ(Readable(MacroSummaries::GroupActivateDisplayHTML(group)),
              "\n<div class=\"Activate\">\n\t<h2>Shows a palette under the mouse for one action when&#58;</h2>\n\t<ul>\n\n\n"
              "\t\t<li>The corresponding status menu is selected.</li>\n\n\n"
              "\t\t<li>The corresponding macro palette button is clicked.</li>\n\n\n\t</ul>\n</div>\n");
}

TEST(MacroSummary, SmartGroupSaysHowManySearches)
{
    const struct
    {
        QByteArray strings;
        std::string expected;
    } cases[] = {
        {R"(["name:Paste"])", "\nMatch the following search:\n\n<ul class=\"StringList\">\n\t\n\t\t<li>name&#58;Paste</li>\n\t\n</ul>\n"},
        {R"(["a<b", "c"])", "\nMatch any of the following searches:\n\n<ul class=\"StringList\">\n\t\n\t\t<li>a&#60;b</li>\n"
                            "\t\n\t\t<li>c</li>\n\t\n</ul>\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.strings.toStdString());
        MMacroSmartGroup group(
            FromJSON(R"({"Name": "Found", "UID": "5B1A0000-0000-4000-8000-000000000004", "SearchStrings": )" + c.strings + "}"));
        EXPECT_EQ(Readable(MacroSummaries::SmartGroupDisplayHTML(group)),
                  "\n<div class=\"MacroEntry MacroGroup\">\n<h1><img src=IMG  width=\"32\" height=\"32\" />Found</h1>\n" +
                      c.expected + "</div>\n");
    }
}
} // namespace

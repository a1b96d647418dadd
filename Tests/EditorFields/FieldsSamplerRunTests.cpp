// The field controls in a real program: the sampler, started as the editor is, on the private X
// server with openbox and the private session and accessibility buses. xdotool types into its
// fields from another X client, a screen reader's view (AT-SPI) reads their texts and the
// completion list, and the sampler's own output says what each control reported.
#include <map>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include "AccessibleTestApplication.h"
#include "FocusWatch.h"
#include "SamplerProcess.h"
#include "Defines/QVPreferences.h"
#include "Utility/Tokens/TokenEntry.h"
#include "MFramework/XAXApplicationElement.h"
#include "OutsidePrograms.h"
#include "Platform/Atspi/AtspiAccessibility.h"
#include "Platform/Folders.h"
#include "PrivateXServer.h"
#include "RealRunSupport.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "LogTestSupport.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"
#include "MFramework/CSClipboardDataSet.h"
#include "MFramework/CSClipboardDomain.h"
#include "MFramework/XClipboardDataSet.h"
#include "Utility/Text/QVBasicStringExtension.h"

using Platform::AccessibleElement;
using TestSupport::OutsideProgram;
using TestSupport::RunMainLoopUntil;

using FieldsTest::FindTitled;
using FieldsTest::RunXdotool;
using FieldsTest::Sampler;

TEST(FieldsSampler, TypedTextIsReportedReadAndCompleted)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    QVPreferences::SetBoolean(QVPreferences::kAutomaticCompletionID, true);

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();

    // Typing into the token field: each keystroke a report, the text as a screen reader reads it.
    const auto token = FindTitled(pid, QStringLiteral("tokenField"));
    ASSERT_TRUE(token) << "the token field is not among the sampler's elements";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *token));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                   QStringLiteral("Hi %CurrentC")}),
              0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change tokenField Hi %CurrentC")));
    EXPECT_TRUE(sampler.Lines().contains(QStringLiteral("change tokenField H")));
    EXPECT_EQ(token->GetAttributeValueAsString(QStringLiteral("AXValue")), QStringLiteral("Hi %CurrentC"));

    // Two seconds after the last key the list opens, with the one token that begins so. (A
    // screen reader is told of a popup list as it shows; Qt leaves popups out of the window tree
    // that a walk reads, so the sampler says what it shows.)
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("completions tokenField %CurrentClipboard%")));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change tokenField Hi %CurrentClipboard%")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&] { return token->GetAttributeValueAsString(QStringLiteral("AXValue")) == QStringLiteral("Hi %CurrentClipboard%"); }));

    // The text view reports its typing too, line breaks included.
    const auto view = FindTitled(pid, QStringLiteral("textView"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *view));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                   QStringLiteral("ab")}),
              0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("c")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change textView ab\\nc")));

    // The secure field sends every change; a tapped Alt types its glyph in the modifiers field.
    const auto secure = FindTitled(pid, QStringLiteral("secureField"));
    ASSERT_TRUE(secure);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *secure));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("pw")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change secureField pw")));
    const auto modifiers = FindTitled(pid, QStringLiteral("modifiersField"));
    ASSERT_TRUE(modifiers);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *modifiers));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("alt")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change modifiersField ⌥")));
    QVPreferences::Remove(QVPreferences::kAutomaticCompletionID);
}

namespace
{
// The titles of the rows `menu` shows, in their order, separators left out. The menu's hidden
// rows (the alternates not in their primary's place) have no extent on the screen.
QStringList ShownMenuRows(const XAXUIElement& menu)
{
    QStringList rows;
    for (const QVariant& child : menu.CopyAttributeValueAsArray(QStringLiteral("AXChildren")).value_or(QVariantList()))
    {
        if (!child.canConvert<AccessibleElement>())
            continue;
        const XAXUIElement row(child.value<AccessibleElement>());
        if (row.GetAttributeValueAsString(QStringLiteral("AXRole")) == QLatin1String("AXSplitter"))
            continue;
        const QVariant size = row.CopyAttributeValue(QStringLiteral("AXSize"));
        if (!size.canConvert<QSizeF>() || size.toSizeF().isEmpty())
            continue;
        rows << row.GetTitle(QString()).value_or(QString());
    }
    return rows;
}

// The items of the last "menu …" line of the Insert Token pop-up the sampler printed.
QStringList LastInsertTokenLine(const Sampler& sampler)
{
    const QStringList lines = sampler.Lines();
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith(QLatin1String("menu Insert Token|")))
            return lines[i].mid(5).split(u'|');
    return {};
}
} // namespace

TEST(FieldsSampler, TheInsertTokenPopUpSwapsItsItemsSearchesAndInserts)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();
    const auto token = FindTitled(pid, QStringLiteral("tokenField"));
    ASSERT_TRUE(token);
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *token));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("A ")}), 0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change tokenField A ")));

    // A pop-up menu is no child of its program's windows: a screen reader reaches it through the
    // focus moving into it.
    TestSupport::FocusWatch watch(pid);
    ASSERT_TRUE(watch.Listening());
    const std::vector<Platform::AccessibleElement>& focused = watch.Focused();

    const auto button = FindTitled(pid, QStringLiteral("Insert Token"));
    ASSERT_TRUE(button) << "the Insert Token pop-up is not among the sampler's elements";
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *button));
    // The menu is built as it opens; Alt held shows the help items in place of the entries,
    // released brings them back.
    const QStringList plain{QStringLiteral("Insert Token"), QStringLiteral("Dictionary"), QStringLiteral("Named Clipboard"),
                            QStringLiteral("Variable"), QStringLiteral("All")};
    const QStringList help{QStringLiteral("Insert Token"), QStringLiteral("Help: Dictionary"),
                           QStringLiteral("Help: Named Clipboard"), QStringLiteral("Help: Variable"), QStringLiteral("All")};
    const auto startsWith = [](const QStringList& rows, const QStringList& start) { return rows.mid(0, start.size()) == start; };
    ASSERT_TRUE(RunMainLoopUntil([&] { return startsWith(LastInsertTokenLine(sampler), plain); }, 20))
        << sampler.Lines().join(u'\n').toStdString();
    // The arrow key moves the focus onto the first item, and the screen reader hears it (after
    // what it may still hear of the focus that went to the field before).
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Down")}), 0);
    std::optional<AccessibleElement> found;
    size_t looked = 0;
    ASSERT_TRUE(RunMainLoopUntil([&] {
        for (; looked < focused.size() && !found; ++looked)
        {
            const XAXUIElement item(focused[looked]);
            if (item.GetAttributeValueAsString(QStringLiteral("AXRole")) == QLatin1String("AXMenuItem"))
                found = item.CopyAttributeValueAsElement(QStringLiteral("AXParent"));
        }
        return found.has_value();
    }, 20)) << "no focus on a menu item heard among " << focused.size();
    const XAXUIElement menu(*found);
    EXPECT_EQ(menu.GetAttributeValueAsString(QStringLiteral("AXRole")), QStringLiteral("AXMenu"));
    // What the screen reader reads is what the menu shows, with the modifier held and released.
    QStringList rows;
    const auto reads = [&](const QStringList& start) {
        return RunMainLoopUntil([&] {
            rows = ShownMenuRows(menu);
            return startsWith(rows, start) && rows == LastInsertTokenLine(sampler);
        }, 20);
    };
    EXPECT_TRUE(reads(plain)) << rows.join(u'|').toStdString();
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("keydown"), QStringLiteral("alt")}), 0);
    EXPECT_TRUE(reads(help)) << rows.join(u'|').toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("Dictionary")));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("keyup"), QStringLiteral("alt")}), 0);
    EXPECT_TRUE(reads(plain)) << rows.join(u'|').toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("Help: Dictionary")));

    // Down from the title item to "All", into its submenu, whose search field takes the typing.
    for (const char* key : {"Down", "Down", "Down", "Down", "Right"})
        ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QString::fromLatin1(key)}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("clip")}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Down")}), 0);
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}), 0);

    // The first token by name whose name holds "clip".
    std::vector<TokenEntry> entries = *TokenEntry::tokens();
    std::stable_sort(entries.begin(), entries.end(), [](const TokenEntry& a, const TokenEntry& b) { return a.compareName(b) < 0; });
    const auto first = std::find_if(entries.begin(), entries.end(),
                                    [](const TokenEntry& e) { return e.name().contains(QLatin1String("clip"), Qt::CaseInsensitive); });
    ASSERT_NE(first, entries.end());
    const QString expected = QStringLiteral("A ") + first->token();
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change tokenField ") + expected));
    EXPECT_TRUE(RunMainLoopUntil([&] { return token->GetAttributeValueAsString(QStringLiteral("AXValue")) == expected; }));
}

// The number fields as a user meets them: a calculation typed into a field with a stepper shows
// its result in the strip below; typed into a rectangle's field it stacks the four fields one per
// row. Get with its countdown reads the pointer where the user has moved it meanwhile, and the
// rectangle Get takes a rectangle dragged across the picker; the fields show what was captured.
TEST(FieldsSampler, CalculationsStackAndTheGetButtonsFillTheRectangle)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display, {QStringLiteral("--numbers")}));
    const qint64 pid = sampler.ProcessIdentifier();
    // Each walk of the sampler's elements asks it over the bus for each of them: the fields are
    // found once and read directly after that.
    std::map<std::string, XAXUIElement> elements;
    for (const char* name : {"numberField", "numberResult", "rectX", "rectY", "rectWidth", "rectHeight", "getPoint", "getRect"})
    {
        const auto found = FindTitled(pid, QString::fromLatin1(name));
        ASSERT_TRUE(found) << name << " is not among the sampler's elements";
        elements.emplace(name, *found);
    }
    const auto valueOf = [&](const char* name)
    { return elements.at(name).GetAttributeValueAsString(QStringLiteral("AXValue")); };
    const auto typeInto = [&](const char* name, const char* text)
    {
        ASSERT_TRUE(TestSupport::ClickOnElement(display, elements.at(name)));
        ASSERT_EQ(RunXdotool(display, {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"),
                                       QString::fromLatin1(text)}),
                  0);
    };

    typeInto("numberField", "10+5");
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change numberField 10+5")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return valueOf("numberResult") == QStringLiteral("→ 15"); }, 20))
        << valueOf("numberResult").toStdString();

    // Side by side on one row until the calculation; then one field a row, 30 points apart.
    const auto topOf = [&](const char* name)
    {
        QPointF position(-1, -1);
        elements.at(name).GetPosition(position);
        return position;
    };
    EXPECT_EQ(topOf("rectY").y(), topOf("rectX").y());
    typeInto("rectX", "10+5");
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("change rectX 10+5")));
    const char* rows[] = {"rectX", "rectY", "rectWidth", "rectHeight"};
    // The rows slide apart over a few frames: the positions are read once they have arrived.
    RunMainLoopUntil(
        [&]
        {
            for (int row = 1; row < 4; ++row)
                if (topOf(rows[row]).y() - topOf(rows[row - 1]).y() != 30)
                    return false;
            return true;
        },
        10);
    for (int row = 1; row < 4; ++row)
    {
        SCOPED_TRACE(rows[row]);
        EXPECT_EQ(topOf(rows[row]).y() - topOf(rows[row - 1]).y(), 30);
        EXPECT_EQ(topOf(rows[row]).x(), topOf("rectX").x());
    }

    // The pointer leaves the button during the countdown: the point is where it went.
    ASSERT_TRUE(TestSupport::ClickOnElement(display, elements.at("getPoint")));
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("300"),
                                   QStringLiteral("200")}),
              0);
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("got 300,200,0,0")));
    EXPECT_TRUE(RunMainLoopUntil([&] { return valueOf("rectX") == QStringLiteral("300") && valueOf("rectY") == QStringLiteral("200"); }, 20))
        << valueOf("rectX").toStdString() << ", " << valueOf("rectY").toStdString();

    // A drag across the picker, once it holds the pointer.
    ASSERT_TRUE(TestSupport::ClickOnElement(display, elements.at("getRect")));
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("picker ready")));
    for (const QStringList& step : {QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("100"), QStringLiteral("120")},
                                    QStringList{QStringLiteral("mousedown"), QStringLiteral("1")},
                                    QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("260"), QStringLiteral("220")},
                                    QStringList{QStringLiteral("mouseup"), QStringLiteral("1")}})
        ASSERT_EQ(RunXdotool(display, step), 0) << step.join(u' ').toStdString();
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("got 100,120,160,100")));
    EXPECT_TRUE(RunMainLoopUntil(
        [&]
        {
            return QStringList{valueOf("rectX"), valueOf("rectY"), valueOf("rectWidth"), valueOf("rectHeight")} ==
                   QStringList{QStringLiteral("100"), QStringLiteral("120"), QStringLiteral("160"), QStringLiteral("100")};
        },
        20))
        << valueOf("rectWidth").toStdString() << ", " << valueOf("rectHeight").toStdString();
}

namespace
{
// The items of the last "menu <popup> …" line the sampler printed, after `after` lines.
std::optional<QStringList> PopupOpened(const Sampler& sampler, const QString& popup, qsizetype after)
{
    const QStringList lines = sampler.Lines();
    const QString start = QStringLiteral("menu ") + popup + u' ';
    for (qsizetype i = lines.size() - 1; i >= after; --i)
        if (lines[i].startsWith(start))
            return lines[i].mid(start.size()).split(u'|');
    return std::nullopt;
}

std::optional<QStringList> WaitForPopup(const Sampler& sampler, const QString& popup, qsizetype after)
{
    std::optional<QStringList> items;
    RunMainLoopUntil([&] { return (items = PopupOpened(sampler, popup, after)).has_value(); }, 20);
    return items;
}

// Chooses `title` of the open menu from the keyboard, as a user without a mouse does: the menu
// opens with no item active, so the first Down reaches the first item; then down past the items
// above it (separators are passed over), then Return.
::testing::AssertionResult ChooseFromKeyboard(const QString& display, const QStringList& items,
                                              const QString& title)
{
    const qsizetype index = items.indexOf(title);
    if (index < 0)
        return ::testing::AssertionFailure()
               << "no item " << title.toStdString() << " in " << items.join(u'|').toStdString();
    QStringList keys{QStringLiteral("Down")};
    for (qsizetype i = 0; i < index; ++i)
        if (items[i] != QLatin1String("-"))
            keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    for (const QString& key : keys)
        if (RunXdotool(display, {QStringLiteral("key"), key}) != 0)
            return ::testing::AssertionFailure() << "xdotool could not press " << key.toStdString();
    return ::testing::AssertionSuccess();
}

// xmessage clients standing for applications, each started from a desktop entry of the test's.
class PopupClients
{
public:
    explicit PopupClients(const QString& display) : mDisplay(display)
    {
        QDir().mkpath(Folder());
        // A program file of its own for each: a running application is known by its program.
        QDir().mkpath(Programs());
        for (const char* name : {"QvpOne", "QvpTwo", "QvpThree"})
        {
            const QString program = Programs() + u'/' + QString::fromLatin1(name).toLower();
            QFile::copy(QStandardPaths::findExecutable(OutsideProgram("xmessage")), program);
            Write(QString::fromLatin1(name), QStringLiteral("Exec=%2 -name %1 %1\nStartupWMClass=%1\n")
                                                 .arg(QString::fromLatin1(name), program));
        }
        // Installed, never running.
        Write(QStringLiteral("QvpIdle"), QStringLiteral("Exec=/bin/false\n"));
    }
    ~PopupClients()
    {
        for (auto& [name, process] : mProcesses)
        {
            process->kill();
            process->waitForFinished(5000);
        }
        for (const QString& path : mEntries)
            QFile::remove(path);
    }
    static QString Folder() { return Platform::DataHomeFolder() + QStringLiteral("/applications"); }
    static QString Programs() { return QDir::homePath() + QStringLiteral("/qvpop-programs"); }
    static QString Entry(const QString& name)
    {
        return Folder() + QStringLiteral("/qvpop-%1.desktop").arg(name.toLower());
    }

    // Starts the client and brings its window to the front.
    ::testing::AssertionResult StartInFront(const QString& name)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), mDisplay);
        process->setProcessEnvironment(environment);
        process->start(Programs() + u'/' + name.toLower(), {QStringLiteral("-name"), name, name});
        if (!process->waitForStarted(10000))
            return ::testing::AssertionFailure() << "xmessage did not start";
        mProcesses.emplace_back(name, std::move(process));
        QString window;
        if (!RunMainLoopUntil(
                [&]
                {
                    window =
                        TestSupport::RunOnDisplay(mDisplay, OutsideProgram("xdotool"),
                                                  {QStringLiteral("search"), QStringLiteral("--classname"),
                                                   QStringLiteral("^%1$").arg(name)})
                            .output.section(u'\n', 0, 0)
                            .trimmed();
                    return !window.isEmpty();
                },
                20))
            return ::testing::AssertionFailure() << name.toStdString() << " showed no window";
        RunXdotool(mDisplay, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
        return ::testing::AssertionSuccess();
    }
    void Quit(const QString& name)
    {
        for (auto& [client, process] : mProcesses)
            if (client == name)
            {
                process->terminate();
                process->waitForFinished(5000);
            }
    }

private:
    void Write(const QString& name, const QString& lines)
    {
        const QString path = Entry(name);
        TestSupport::WriteFile(
            path,
            (QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\n").arg(name) + lines).toUtf8());
        mEntries << path;
    }

    QString mDisplay;
    QStringList mEntries;
    std::vector<std::pair<QString, std::unique_ptr<QProcess>>> mProcesses;
};
} // namespace

TEST(FieldsSampler, TheApplicationAndSoundPopUpsListChooseAndReport)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    // The test's folders are temporary ones, where a program reads as translocated.
    QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, false);
    // A sound of the user's own sound folder.
    QDir().mkpath(QDir::homePath() + QStringLiteral("/Sounds"));
    ASSERT_TRUE(TestSupport::WriteFile(QDir::homePath() + QStringLiteral("/Sounds/qvpop-chime.oga"),
                                       QByteArray("OggS\x00\x02", 6) + QByteArray(22, '\0') +
                                           QByteArray("\x01vorbis", 7)));

    PopupClients clients(display);
    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();
    // Three applications used in turn; the last one quits, so it is recent, not running.
    for (const char* name : {"QvpOne", "QvpTwo", "QvpThree"})
    {
        ASSERT_TRUE(clients.StartInFront(QString::fromLatin1(name)));
        ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("front ") + QString::fromLatin1(name)));
    }
    clients.Quit(QStringLiteral("QvpThree"));
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("quit QvpThree")));

    const auto button = FindTitled(pid, QStringLiteral("Front Application"));
    ASSERT_TRUE(button) << "the application pop-up is not among the sampler's elements";
    qsizetype seen = sampler.Lines().size();
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *button));
    std::optional<QStringList> items = WaitForPopup(sampler, QStringLiteral("applicationPopup"), seen);
    ASSERT_TRUE(items) << sampler.Lines().join(u'\n').toStdString();
    EXPECT_EQ(items->value(0), QStringLiteral("Front Application"));
    EXPECT_TRUE(items->contains(QStringLiteral("QvpOne")) && items->contains(QStringLiteral("QvpTwo")))
        << items->join(u'|').toStdString();
    EXPECT_FALSE(items->contains(QStringLiteral("QvpThree")));
    EXPECT_TRUE(items->contains(QStringLiteral("Recent>"))) << items->join(u'|').toStdString();
    EXPECT_FALSE(items->contains(QStringLiteral("QvpIdle")));
    for (const char* title :
         {"More…", "Other…", "Match by Default", "Match by Path", "Match by Application ID"})
        EXPECT_TRUE(items->contains(QString::fromUtf8(title))) << title;

    // More… opens the menu again, with every installed application.
    seen = sampler.Lines().size();
    ASSERT_TRUE(ChooseFromKeyboard(display, *items, QStringLiteral("More…")));
    items = WaitForPopup(sampler, QStringLiteral("applicationPopup"), seen);
    ASSERT_TRUE(items) << sampler.Lines().mid(seen).join(u'\n').toStdString();
    EXPECT_TRUE(items->contains(QStringLiteral("QvpIdle"))) << items->join(u'|').toStdString();
    EXPECT_FALSE(items->contains(QStringLiteral("More…")));
    EXPECT_FALSE(items->contains(QStringLiteral("Recent>")));
    ASSERT_TRUE(ChooseFromKeyboard(display, *items, QStringLiteral("QvpIdle")));
    ASSERT_TRUE(sampler.WaitForLine(
        QStringLiteral("application %1 0").arg(PopupClients::Entry(QStringLiteral("QvpIdle")))));
    // The button shows the choice by its name.
    EXPECT_TRUE(FindTitled(pid, QStringLiteral("QvpIdle")));

    // The sound pop-up: the user's own sound, by its path as the folder is written.
    const auto sound = FindTitled(pid, QStringLiteral("No Sound"));
    ASSERT_TRUE(sound) << "the sound pop-up is not among the sampler's elements";
    seen = sampler.Lines().size();
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *sound));
    items = WaitForPopup(sampler, QStringLiteral("soundPopup"), seen);
    ASSERT_TRUE(items);
    EXPECT_TRUE(items->contains(QStringLiteral("Alert Sound")));
    ASSERT_TRUE(ChooseFromKeyboard(display, *items, QStringLiteral("qvpop-chime")));
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("sound ~/Sounds/qvpop-chime.oga")));
    QVPreferences::Remove(QVPreferences::kFakeTranslocationID);
}

namespace
{
// The program's command line as the kernel holds it, for a desktop entry that starts it so.
QStringList CommandLineOfSendToReceiver(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments = QString::fromLocal8Bit(file.read(64 * 1024)).split(QChar(0));
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    return arguments;
}

// The window of `pid`, brought to the front with its text field focused, as a user leaves it.
::testing::AssertionResult ActivateSendToReceiver(const QString& display, qint64 pid)
{
    QString window;
    RunMainLoopUntil(
        [&]
        {
            window = TestSupport::RunOnDisplay(display, OutsideProgram("xdotool"),
                                               {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                QStringLiteral("--pid"), QString::number(pid)})
                         .output.section(u'\n', 0, 0)
                         .trimmed();
            return !window.isEmpty();
        },
        20);
    if (window.isEmpty())
        return ::testing::AssertionFailure() << "the receiving program showed no window";
    if (RunXdotool(display, {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}) != 0)
        return ::testing::AssertionFailure() << "xdotool could not activate the receiving program";
    return ::testing::AssertionSuccess();
}
} // namespace

// The gear menu's Send To, as a typing pane has it: the user chooses a running program from its
// submenu; the action the pane saves, tried in the engine as the editor tries one, types into
// that program, which says what it received. Against a Qt program and a GTK one.
struct SendToReceiverCase
{
    TestSupport::AccessibleToolkit toolkit;
    const char* name;
};

void PrintTo(const SendToReceiverCase& c, std::ostream* out)
{
    *out << c.name;
}

class FieldsSamplerSendTo : public ::testing::TestWithParam<SendToReceiverCase>
{
};

TEST_P(FieldsSamplerSendTo, ChoosesTheProgramThatReceivesTheTypedText)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    if (GetParam().toolkit == TestSupport::AccessibleToolkit::Gtk)
        QV_REQUIRE_GTK_TEST_PROGRAM();
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));
    QVPreferences::SetBoolean(QVPreferences::kFakeTranslocationID, false);

    // The engine launches meanwhile: a loaded machine takes a while.
    TestSupport::EngineOnX11 engine;
    ASSERT_TRUE(TestSupport::StartEngineOnX11(
        engine, {.root = QVariantMap{{QStringLiteral("MacroGroups"), QVariantList()}}},
        QStringLiteral("HExecuteActionListEntry MyCGEventPost")));

    const QString name = QString::fromLatin1(GetParam().name);
    TestSupport::AccessibleTestApplication receiver(
        display, {QStringLiteral("--focus-field"), QStringLiteral("--window-title"), name}, GetParam().toolkit);
    ASSERT_TRUE(receiver.WaitUntilReady());
    // The desktop entry that starts the program so: the menu lists it under the entry's name.
    const QStringList commandLine = CommandLineOfSendToReceiver(receiver.ProcessIdentifier());
    ASSERT_FALSE(commandLine.isEmpty());
    QDir().mkpath(Platform::DataHomeFolder() + QStringLiteral("/applications"));
    const QString entry = Platform::DataHomeFolder() + QStringLiteral("/applications/%1.desktop").arg(name.toLower());
    ASSERT_TRUE(TestSupport::WriteFile(
        entry, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n").arg(name, commandLine.join(u' ')).toUtf8()));

    const QString saved = QDir::homePath() + QStringLiteral("/%1 action.plist").arg(name);
    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display, {QStringLiteral("--send-to-action=") + saved}));
    const qint64 pid = sampler.ProcessIdentifier();
    const auto gear = FindTitled(pid, QStringLiteral("Action"));
    ASSERT_TRUE(gear) << "the gear menu is not among the sampler's elements";
    qsizetype seen = sampler.Lines().size();
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *gear));
    std::optional<QStringList> items = WaitForPopup(sampler, QStringLiteral("gearMenu"), seen);
    ASSERT_TRUE(items) << sampler.Lines().join(u'\n').toStdString();
    EXPECT_EQ(*items, QStringList{QStringLiteral("Send To>")});
    // Into the submenu from the keyboard: it opens with its first item active.
    seen = sampler.Lines().size();
    for (const char* key : {"Down", "Right"})
        ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QString::fromLatin1(key)}), 0);
    items = WaitForPopup(sampler, QStringLiteral("sendTo"), seen);
    ASSERT_TRUE(items) << sampler.Lines().mid(seen).join(u'\n').toStdString();
    EXPECT_EQ(items->value(0), QStringLiteral("Front Application"));
    const qsizetype index = items->indexOf(name);
    ASSERT_GT(index, 0) << items->join(u'|').toStdString();
    for (qsizetype i = 1; i <= index; ++i)
        if (items->at(i) != QLatin1String("-"))
        {
            ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Down")}), 0);
        }
    ASSERT_EQ(RunXdotool(display, {QStringLiteral("key"), QStringLiteral("Return")}), 0);
    // A running program is named by its program file.
    const QString program =
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(receiver.ProcessIdentifier())).symLinkTarget();
    ASSERT_TRUE(sampler.WaitForLine(QStringLiteral("sendto %1 0").arg(program)));

    // The pane's action as saved: typing, into the chosen program.
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QVResult<QVariant> action = PlistFromData(file.readAll());
    ASSERT_TRUE(action) << action.error().toStdString();
    const std::optional<QVariantMap> actionMap = PlistDictionary(*action);
    ASSERT_TRUE(actionMap);
    EXPECT_EQ(PlistString(actionMap->value(QStringLiteral("TargetingType"))), QStringLiteral("Specific"));
    ASSERT_TRUE(engine.WaitUntilLaunched());

    // The keys go where the desktop sends them, so the program is in front, as a user has it.
    ASSERT_TRUE(ActivateSendToReceiver(display, receiver.ProcessIdentifier()));
    // As the editor tries an action: the engine runs it as given.
    XNotificationCenter::PostNotification(QStringLiteral("QV_DoExecuteActions"),
                                          QVariantMap{{QStringLiteral("Actions"), QVariantList{*actionMap}}});
    EXPECT_TRUE(receiver.WaitForLine(QStringLiteral("text Sent by Quavrel"), 30))
        << receiver.Lines().join(u'\n').toStdString();
    // The engine found the chosen program running: its keys were posted for it.
    EXPECT_TRUE(RunMainLoopUntil(
        [] { return !TestSupport::LogLines().filter(QStringLiteral("Post to target app")).isEmpty(); }, 10));
    EXPECT_TRUE(engine.Quit());
    QFile::remove(entry);
    QVPreferences::Remove(QVPreferences::kFakeTranslocationID);
}

INSTANTIATE_TEST_SUITE_P(Receivers, FieldsSamplerSendTo,
                         ::testing::Values(SendToReceiverCase{TestSupport::AccessibleToolkit::Qt, "QvReceiverQt"},
                                           SendToReceiverCase{TestSupport::AccessibleToolkit::Gtk, "QvReceiverGtk"}),
                         [](const ::testing::TestParamInfo<SendToReceiverCase>& info)
                         { return std::string(TestSupport::ToolkitName(info.param.toolkit)); });

// New… of the clipboard pop-up in the real program: what another program put on the clipboard
// (xclip, serving it until the test ends) becomes a named clipboard, saved where the engine
// reads the store, and the pop-up's owner is given it.
TEST(FieldsSampler, NewInTheClipboardPopUpStoresWhatIsOnTheClipboard)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    TestSupport::ScreenReaderAccessibility accessibility;
    ASSERT_TRUE(accessibility) << "libatspi could not reach the accessibility bus";
    ASSERT_TRUE(Platform::Accessibility::Current().SetEnabled(true));

    QProcess clipboard;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    clipboard.setProcessEnvironment(environment);
    clipboard.start(OutsideProgram("xclip"),
                    {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")});
    ASSERT_TRUE(clipboard.waitForStarted(10000));
    clipboard.write("Shopping list\nmilk\n");
    clipboard.closeWriteChannel();
    // xclip owns the selection once it has read its input: a reader of its own says so.
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            return TestSupport::RunOnDisplay(display, OutsideProgram("xclip"),
                                             {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")})
                       .output.startsWith(QLatin1String("Shopping list"));
        },
        20));

    Sampler sampler;
    ASSERT_TRUE(sampler.Start(display));
    const qint64 pid = sampler.ProcessIdentifier();
    // The store as the engine keeps it: loaded from the file the sampler made at its start, then
    // reloaded whenever the sampler announces a save.
    ASSERT_TRUE(RunMainLoopUntil([] { return QFileInfo::exists(CSClipboardDomain::FilePath()); }, 20));
    CSClipboardDomain::Start();
    const auto button = FindTitled(pid, qvr::localized(QStringLiteral("kNamedClipboardSystemClipboard")));
    ASSERT_TRUE(button) << "the clipboard pop-up is not among the sampler's elements";
    const qsizetype seen = sampler.Lines().size();
    ASSERT_TRUE(TestSupport::ClickOnElement(display, *button));
    const std::optional<QStringList> items = WaitForPopup(sampler, QStringLiteral("clipboardPopup"), seen);
    ASSERT_TRUE(items) << sampler.Lines().mid(seen).join(u'\n').toStdString();
    const QString newItem = qvr::localized(QStringLiteral("kNamedClipboardNewClipboard"));
    ASSERT_TRUE(ChooseFromKeyboard(display, *items, newItem));
    std::optional<QString> chosen;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            for (const QString& line : sampler.Lines().mid(seen))
                if (line.startsWith(QLatin1String("clipboard ")))
                    chosen = line.mid(10);
            return chosen.has_value();
        },
        20))
        << sampler.Lines().mid(seen).join(u'\n').toStdString();

    // The new clipboard reaches the store's other reader, named after the text's first line.
    std::shared_ptr<CSClipboardDataSet> made;
    ASSERT_TRUE(RunMainLoopUntil([&] { return (made = CSClipboardDomain::GetClipDataSetByUID(*chosen)) != nullptr; }, 20))
        << chosen->toStdString();
    EXPECT_EQ(made->GetDisplayName(), QStringLiteral("Shopping list"));
    EXPECT_EQ(made->GetClipboardDataSet()->PlainText(), QStringLiteral("Shopping list\nmilk\n"));
    CSClipboardDomain::Stop();
    // The button shows the new clipboard.
    EXPECT_TRUE(FindTitled(pid, QStringLiteral("Shopping list")));
    clipboard.kill();
    clipboard.waitForFinished(5000);
}

// The panes of the triggers that call a macro from elsewhere (subroutine, remote), fire by the
// clock (time, periodic, cron) or put it into a menu (status menu, group status menu), in a real
// trigger row of the macro editor: what each stores as the user edits it, what it refuses, and
// what its labels say.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "EditorFields/Rows/AddRemoveSubroutineParameterEntryController.h"
#include "HIFramework/QVMenuItem.h"
#include "LogTestSupport.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XClipboardHistory.h"
#include "OutsidePrograms.h"
#include "Platform/Folders.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Pasteboard.h"
#include "Triggers/TCronTrigger.h"
#include "Triggers/TTriggerFactory.h"
#include "Triggers/TGroupStatusMenuTrigger.h"
#include "Triggers/TPeriodicTrigger.h"
#include "Triggers/TRemoteTrigger.h"
#include "Triggers/TSubroutineTrigger.h"
#include "Triggers/TTimeTrigger.h"
#include "TriggerEditors/PaneWidgets.h"
#include "TriggerEditors/TCronTriggerEditor.h"
#include "TriggerEditors/TGroupStatusMenuTriggerEditor.h"
#include "TriggerEditors/TPeriodicTriggerEditor.h"
#include "TriggerEditors/TRemoteTriggerEditor.h"
#include "TriggerEditors/TStatusMenuTriggerEditor.h"
#include "TriggerEditors/TSubroutineTriggerEditor.h"
#include "TriggerEditors/TTimeTriggerEditor.h"
#include "TriggerPaneTest.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Tokens/CronParser.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace ClockAndCallTriggerPaneTests
{
QVariantMap Remote(const QString& name, bool shared)
{
    return {{u"MacroTriggerType"_qs, u"Remote"_qs}, {u"Name"_qs, name}, {u"Shared"_qs, shared}};
}

class CallPaneTest : public TriggerPaneTest
{
protected:
    // Types `text` at the end of the field, one key at a time, and ends the edit.
    void TypeAndEnd(QVTextField* field, const QString& text)
    {
        mWindow->window()->makeFirstResponder(field);
        field->lineEdit()->end(false);
        QTest::keyClicks(field->lineEdit(), text);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    }
    void Replace(QVTextField* field, const QString& text)
    {
        mWindow->window()->makeFirstResponder(field);
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
        TypeAndEnd(field, text);
    }
    int Changes() const { return int(mSaved.count(u"Trigger Change"_qs)); }
};

TEST_F(CallPaneTest, ARemoteNameIsStoredOnlyWhenValidAndTurnsRedWhenNot)
{
    OpenWithMacros({{Remote(u"start-name"_qs, false)}});
    ASSERT_TRUE(Show(101));
    TRemoteTriggerEditor* pane = PaneOf<TRemoteTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    const struct
    {
        const char* typed;
        bool stored;
    } cases[] = {
        {"abcdefg", false},   // seven characters
        {"abcd_efgh", false}, // an underscore
        {"abcd efgh", false}, // a space
        {"abcdefgh", true},   // the eighth valid character
        {"a-1/bcdefghi", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const int before = Changes();
        const QString stored = Stored<TRemoteTrigger>(101)->GetName();
        Replace(pane->remoteNameTextField(), QString::fromLatin1(c.typed));
        const QColor colour = pane->remoteNameTextField()->textColor().value_or(QColor());
        if (c.stored)
        {
            EXPECT_EQ(Stored<TRemoteTrigger>(101)->GetName(), QString::fromLatin1(c.typed));
            EXPECT_EQ(Changes(), before + 1);
            EXPECT_EQ(colour, NamedColors::textNormal().Resolve());
            EXPECT_EQ(pane->remoteURLTextField()->stringValue(), Stored<TRemoteTrigger>(101)->GetFullName());
        }
        else
        {
            EXPECT_EQ(Stored<TRemoteTrigger>(101)->GetName(), stored);
            EXPECT_EQ(Changes(), before);
            EXPECT_EQ(colour, NamedColors::textError().Resolve());
        }
    }
}

TEST_F(CallPaneTest, ASharedNameKeepsItsEditedSharedPartAcrossLocalAndBack)
{
    OpenWithMacros({{Remote(u"local-part"_qs, false)}});
    ASSERT_TRUE(Show(101));
    TRemoteTriggerEditor* pane = PaneOf<TRemoteTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    const QString mac = QVPreferences::MacRemoteUUID();

    // Local to shared with no shared part yet: the full name stays, now as the name.
    ASSERT_TRUE(Choose(pane->remoteKind(), u"Shared"_qs));
    EXPECT_TRUE(Stored<TRemoteTrigger>(101)->GetShared());
    EXPECT_EQ(Stored<TRemoteTrigger>(101)->GetName(), mac + u"/local-part"_qs);
    EXPECT_EQ(Stored<TRemoteTrigger>(101)->GetFullName(), mac + u"/local-part"_qs);

    // A local part made invalid while typing is not stored: the check is the shared form's.
    const int before = Changes();
    TypeAndEnd(pane->remoteNameTextField(), u"_x"_qs);
    EXPECT_EQ(Stored<TRemoteTrigger>(101)->GetName(), mac + u"/local-part"_qs);
    EXPECT_EQ(Changes(), before);

    Replace(pane->remoteNameTextField(), u"team-shared/local-part"_qs);
    ASSERT_EQ(Stored<TRemoteTrigger>(101)->GetName(), u"team-shared/local-part"_qs);
    ASSERT_TRUE(Choose(pane->remoteKind(), u"Local"_qs));
    EXPECT_FALSE(Stored<TRemoteTrigger>(101)->GetShared());
    EXPECT_EQ(Stored<TRemoteTrigger>(101)->GetName(), u"local-part"_qs);
    ASSERT_TRUE(Choose(pane->remoteKind(), u"Shared"_qs));
    EXPECT_EQ(Stored<TRemoteTrigger>(101)->GetName(), u"team-shared/local-part"_qs) << "the edited shared part";
    EXPECT_EQ(pane->remoteNameTextField()->stringValue(), u"team-shared/local-part"_qs);
}

TEST_F(CallPaneTest, CopyPutsTheExampleAddressOnTheClipboardAsTheUsersOwn)
{
    OpenWithMacros({{Remote(u"copy-name"_qs, false)}});
    ASSERT_TRUE(Show(101));
    TRemoteTriggerEditor* pane = PaneOf<TRemoteTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    const QString expected = qvr::localized(u"qvRemoteTriggerURLPrefix"_qs) + QVPreferences::MacRemoteUUID() +
                             u"/copy-name?TriggerValue"_qs;
    const auto pasteboard = std::make_shared<Platform::MemoryPasteboard>();
    Platform::XPasteboard::Install(pasteboard);
    pane->doRemoteCopy(nullptr);
    const QVResult<QStringList> types = pasteboard->Types();
    ASSERT_TRUE(types.ok());
    EXPECT_FALSE(types->contains(XClipboardHistory::GeneratedMarkerType()))
        << "a copy the user asked for is not marked as made by the engine";
    ASSERT_NE(XClipboardHistory::Get(0), nullptr);
    EXPECT_EQ(XClipboardHistory::Get(0)->PlainText(), expected);
    Platform::XPasteboard::Install(nullptr);
}

QString OpenedURLFile()
{
    return QDir::homePath() + QStringLiteral("/opened-url");
}

// The handler of the example address's scheme: records the arguments it was started with.
QV_TEST_CHILD(RecordOpenedURL)
{
    QFile file(OpenedURLFile());
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(arguments.join(u'\n').toUtf8());
    return 0;
}

// Open hands the example address, and nothing else, to the user's handler of its scheme.
TEST_F(CallPaneTest, OpenHandsTheExampleAddressToTheSchemesHandler)
{
    if (QStandardPaths::findExecutable(TestSupport::OutsideProgram("gio")).isEmpty())
        GTEST_SKIP() << "gio is not installed (scripts/setup.sh installs libglib2.0-bin)";
    const QString applications = Platform::DataHomeFolder() + QStringLiteral("/applications");
    QDir().mkpath(applications);
    TestSupport::WriteFile(applications + QStringLiteral("/qvtestremote.desktop"),
                           QStringLiteral("[Desktop Entry]\nType=Application\nName=Remote\n"
                                          "MimeType=x-scheme-handler/https;\n"
                                          "Exec=%1 --qv-child RecordOpenedURL %u\n")
                               .arg(QCoreApplication::applicationFilePath())
                               .toUtf8());
    TestSupport::WriteFile(Platform::ConfigHomeFolder() + QStringLiteral("/mimeapps.list"),
                           "[Default Applications]\nx-scheme-handler/https=qvtestremote.desktop\n");
    OpenWithMacros({{Remote(u"open-name"_qs, false)}});
    ASSERT_TRUE(Show(101));
    TRemoteTriggerEditor* pane = PaneOf<TRemoteTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    QFile::remove(OpenedURLFile());
    pane->doRemoteClicked(nullptr);
    // gio starts the handler, a process of its own: on a busy machine that alone can take seconds.
    QString received;
    ASSERT_TRUE(RunMainLoopUntil(
        [&]
        {
            QFile opened(OpenedURLFile());
            received = opened.open(QIODevice::ReadOnly) ? QString::fromUtf8(opened.readAll()) : QString();
            return !received.isEmpty();
        },
        40));
    EXPECT_EQ(received, Stored<TRemoteTrigger>(101)->GetExampleURL());
}

TEST_F(CallPaneTest, TheFirstParameterAddedIsNumberedOneAndSavedAtOnce)
{
    QVariantMap none = TTriggerFactory::GetTriggerFactory(kTriggerTypeSubroutine)->CreateTrigger()->CopyToPropertyList();
    none.insert(u"Parameters"_qs, QVariantList());
    OpenWithMacros({{none}});
    ASSERT_TRUE(Show(101));
    TSubroutineTriggerEditor* pane = PaneOf<TSubroutineTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(Stored<TSubroutineTrigger>(101)->GetParameters().isEmpty());
    auto* addRow =
        qobject_cast<AddRemoveSubroutineParameterEntryController*>(pane->parameterItemsController()->list()->entryControllerAtIndex(0));
    ASSERT_NE(addRow, nullptr);
    addRow->doAdd(nullptr);
    EXPECT_EQ(Stored<TSubroutineTrigger>(101)->GetParameters(), QStringList{u"Local Parameter Name 1"_qs});
    EXPECT_EQ(Changes(), 1);

}

// The callers pull-down lists the macros that call this one through Execute Subroutine, not those
// that run it with Execute Macro or call another subroutine.
TEST_F(CallPaneTest, TheCallersPullDownListsOnlyExecuteSubroutineCallers)
{
    const auto call = [](const char* type, int macro, qint64 uid)
    {
        return QVariantMap{{u"MacroActionType"_qs, QString::fromLatin1(type)},
                           {u"MacroUID"_qs, PaneUID(macro)},
                           {u"ActionUID"_qs, uid}};
    };
    OpenWithMacros({{TTriggerFactory::GetTriggerFactory(kTriggerTypeSubroutine)->CreateTrigger()->CopyToPropertyList()},
                    {},
                    {},
                    {}},
                   {},
                   {{},
                    {call("ExecuteSubroutine", 101, 201)},
                    {call("ExecuteMacro", 101, 301)},
                    {call("ExecuteSubroutine", 102, 401)}});
    ASSERT_TRUE(Show(101));
    TSubroutineTriggerEditor* pane = PaneOf<TSubroutineTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    TestSupport::MenuDriver menu(pane->subroutineCallersButton()->menu());
    pane->subroutineCallersButton()->performClick(nullptr);
    ASSERT_TRUE(RunMainLoopUntil([&] { return pane->subroutineCallersButton()->menu()->isVisible(); }, 5));
    QStringList titles;
    for (const TestSupport::MenuDriver::Item& item : menu.Items())
        titles << item.title;
    menu.Close();
    EXPECT_EQ(titles, (QStringList{u"Called By"_qs, u"Macro 102"_qs}));
}

class ClockPaneTest : public CallPaneTest
{
protected:
    // Sets the picker to the time as a user does: each section typed, then Return.
    static void TypeTime(QVDatePicker* picker, int hour, int minutes)
    {
        QDateTimeEdit* edit = picker->editor();
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::HourSection);
        QTest::keyClicks(edit, QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
        edit->setSelectedSection(QDateTimeEdit::MinuteSection);
        QTest::keyClicks(edit, QStringLiteral("%1").arg(minutes, 2, 10, QLatin1Char('0')));
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

// The user's zone is eight hours from UTC: the picker still shows, and stores, the hour typed.
TEST_F(ClockPaneTest, ATimeOfDayIsTheSameInEveryZone)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    struct Restore
    {
        QByteArray zone;
        ~Restore()
        {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
            tzset();
        }
    } restore{zone};
    ASSERT_EQ(QDateTime::currentDateTime().offsetFromUtc(), 8 * 3600) << "the process is not in the zone";

    QVariantMap at = TTriggerFactory::GetTriggerFactory(kTriggerTypeTime)->CreateTrigger()->CopyToPropertyList();
    at.insert(u"TimeHour"_qs, 9);
    at.insert(u"TimeMinutes"_qs, 30);
    OpenWithMacros({{at}});
    ASSERT_TRUE(Show(101));
    TTimeTriggerEditor* pane = PaneOf<TTimeTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->atTimeTime()->stringValue(), u"09:30"_qs);
    TypeTime(pane->atTimeTime(), 17, 5);
    EXPECT_EQ(Stored<TTimeTrigger>(101)->GetHour(), 17);
    EXPECT_EQ(Stored<TTimeTrigger>(101)->GetMinute(), 5);
    EXPECT_EQ(Changes(), 1);
}

TEST_F(ClockPaneTest, ThePeriodicRepeatRoundsToWholeSecondsAndEitherPickerWritesBothTimes)
{
    OpenWithMacros({{TTriggerFactory::GetTriggerFactory(kTriggerTypePeriodic)->CreateTrigger()->CopyToPropertyList()}});
    ASSERT_TRUE(Show(101));
    TPeriodicTriggerEditor* pane = PaneOf<TPeriodicTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    RepeatingTimeController* repeat = pane->whileLoggedInRepeatingTimeController();
    ASSERT_TRUE(Choose(repeat->unitsMenu(), u"hundredths"_qs));
    const struct
    {
        const char* hundredths;
        int32_t seconds;
    } cases[] = {{"150", 2}, {"40", 0}, {"250", 3}, {"249", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hundredths);
        Replace(repeat->text(), QString::fromLatin1(c.hundredths));
        EXPECT_EQ(Stored<TPeriodicTrigger>(101)->GetRepeatTime(), c.seconds);
    }

    // The start picker shows a time the trigger does not hold; only the finish picker is edited.
    PaneWidgets::ShowTimeOfDay(pane->whileLoggedInTimeStart(), 6, 45);
    TypeTime(pane->whileLoggedInTimeFinish(), 20, 15);
    const TPeriodicTrigger* stored = Stored<TPeriodicTrigger>(101);
    EXPECT_EQ(stored->GetStartHour(), 6);
    EXPECT_EQ(stored->GetStartMinute(), 45);
    EXPECT_EQ(stored->GetFinishHour(), 20);
    EXPECT_EQ(stored->GetFinishMinute(), 15);
}

TEST_F(ClockPaneTest, ACronTextIsKeptWhetherOrNotItParses)
{
    OpenWithMacros({{TTriggerFactory::GetTriggerFactory(kTriggerTypeCron)->CreateTrigger()->CopyToPropertyList()}});
    ASSERT_TRUE(Show(101));
    TCronTriggerEditor* pane = PaneOf<TCronTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    const auto expectedLabel = [](const QString& text)
    {
        CronParser::Entry entry;
        const std::optional<QString> error = CronParser::ParseString(text.left(TCronTriggerEditor::kDescribedLength), entry);
        return error ? *error : CronParser::DisplayEntryValue(entry);
    };
    const QString longText = u"0 9 * * 1-5 "_qs + QString(5000, u'9');
    for (const QString& text : {u"61 * * * *"_qs, u"0 9 * * 1-5"_qs, longText})
    {
        SCOPED_TRACE(text.left(40).toStdString());
        const int before = Changes();
        Replace(pane->cronTextField(), text);
        EXPECT_EQ(Stored<TCronTrigger>(101)->GetCronText(), text) << "kept, whole";
        EXPECT_EQ(Changes(), before + 1);
        EXPECT_EQ(pane->cronDescriptionTextField()->stringValue(), expectedLabel(text));
    }
    CronParser::Entry entry;
    EXPECT_TRUE(CronParser::ParseString(u"61 * * * *"_qs, entry).has_value()) << "the parser refuses minute 61";
}

class MenuPaneTest : public CallPaneTest
{
protected:
    void TearDown() override
    {
        QVPreferences::Remove(QVPreferences::kAlwayShowStatusItemID);
        CallPaneTest::TearDown();
    }
};

TEST_F(MenuPaneTest, TheStatusMenuTextFollowsTheSettingAsItIsAnnounced)
{
    OpenWithMacros({{TTriggerFactory::GetTriggerFactory(kTriggerTypeStatusMenu)->CreateTrigger()->CopyToPropertyList()}});
    ASSERT_TRUE(Show(101));
    TStatusMenuTriggerEditor* pane = PaneOf<TStatusMenuTriggerEditor>(0);
    ASSERT_NE(pane, nullptr);
    QLabel* label = pane->statusMenuTriggerText()->label();
    const QString layoutText = label->text();
    ASSERT_FALSE(layoutText.isEmpty());
    EXPECT_EQ(label->textFormat(), Qt::PlainText);

    const QString emphasised =
        TStatusMenuTriggerEditor::EmphasisedText(qvr::localized(u"StatusMenuTriggerNoStatusMenu"_qs));
    QVPreferences::SetBoolean(QVPreferences::kAlwayShowStatusItemID, false);
    XNotificationCenter::PostNotification(u"QV_ShowStatusMenuChanged"_qs);
    ASSERT_TRUE(RunMainLoopUntil([&] { return label->text() == emphasised; }));
    EXPECT_EQ(label->textFormat(), Qt::RichText);

    QVPreferences::SetBoolean(QVPreferences::kAlwayShowStatusItemID, true);
    XNotificationCenter::PostNotification(u"QV_ShowStatusMenuChanged"_qs);
    ASSERT_TRUE(RunMainLoopUntil([&] { return label->text() == layoutText; }));
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST(StatusMenuText, TheFirstRunOfCapitalsIsLowerCasedInBold)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"The menu is NOT SHOWN now", "The menu is<b> not shown</b> now"},
        {"ON and OFF", "<b>on</b> and OFF"},
        {"A b", "A b"}, // one capital is no run
        {"no capitals <here>", "no capitals &lt;here&gt;"},
        {"X <Y> ZZ", "X &lt;Y&gt;<b> zz</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TStatusMenuTriggerEditor::EmphasisedText(QString::fromLatin1(c.text)), QString::fromLatin1(c.shown))
            << c.text;
}

TEST_F(MenuPaneTest, TheGroupStatusMenuExplanationFollowsTheGroupAndAutoRun)
{
    const QVariantMap trigger =
        TTriggerFactory::GetTriggerFactory(kTriggerTypeGroupStatusMenu)->CreateTrigger()->CopyToPropertyList();
    const QString none = qvr::localized(u"tGroupStatusMenuTrigger_NoMenuText"_qs);
    const QString autoRun = qvr::localized(u"tGroupStatusMenuTrigger_AutoRunText"_qs);
    const QString normal = qvr::localized(u"tGroupStatusMenuTrigger_NormalText"_qs);
    const struct
    {
        bool groupShowsMenu;
        QString listed;
        QString runs;
    } cases[] = {{false, none, none}, {true, normal, autoRun}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.groupShowsMenu);
        OpenWithMacros({{trigger}}, {{u"DisplayInMenuBar"_qs, QVariantMap{{u"Display"_qs, c.groupShowsMenu}}}});
        ASSERT_TRUE(Show(101));
        TGroupStatusMenuTriggerEditor* pane = PaneOf<TGroupStatusMenuTriggerEditor>(0);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->groupStatusMenuTextField()->stringValue(), c.listed);
        ASSERT_TRUE(Choose(pane->groupStatusMenuAutoRun(), u"runs when the menu opens"_qs));
        EXPECT_TRUE(Stored<TGroupStatusMenuTrigger>(101)->GetAutoRun());
        EXPECT_EQ(pane->groupStatusMenuTextField()->stringValue(), c.runs);
        Replace(pane->groupStatusMenuDisplayTextField(), u"Shown As"_qs);
        EXPECT_EQ(Stored<TGroupStatusMenuTrigger>(101)->GetDisplay(), u"Shown As"_qs);
        EXPECT_EQ(pane->groupStatusMenuTextField()->stringValue(), c.runs) << "the display text explains nothing";
        TearDown();
    }
}

} // namespace ClockAndCallTriggerPaneTests

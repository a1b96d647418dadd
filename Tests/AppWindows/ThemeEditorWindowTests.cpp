// The palette theme editor and its palette-style buttons, built from their layouts over fixture
// groups, with the broadcasts they post heard back from the private bus: connecting, whole-number
// entry, Copy, Paste, Revert and Default, the kinds' locked controls, the buttons' preview lists,
// their one-selected rule and what each stores, and the window as a screen reader reads it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QTest>

#include "Defines/QVPreferences.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "LogTestSupport.h"
#include "MFramework/MacroPaletteItem.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Macros/MMacro.h"
#include "Macros/MMacroDomain.h"
#include "Macros/MMacroGroup.h"
#include "Platform/MemoryPasteboard.h"
#include "Platform/Platform.h"
#include "TestSupport.h"
#include "ThemeEditor/ThemeEditorActivationView.h"
#include "ThemeEditor/ThemeEditorBackgroundView.h"
#include "ThemeEditor/ThemeEditorPasteboardItem.h"
#include "ThemeEditor/ThemeEditorWindowController.h"
#include "Themed/ThemedPaletteController.h"
#include "Triggers/THotKeyTrigger.h"
#include "UITestSupport.h"
#include "Utility/Keyboard/Modifiers.h"
#include "Utility/Keyboard/SystemDefinedKeys.h"
#include "XCAF/XNotificationCenter.h"
#include "XCAF/XPropertyList.h"

namespace
{
using TestSupport::RunMainLoopUntil;

QString TeUID(int n)
{
    return QStringLiteral("7E3E0000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

QVariantMap TeMacro(int n, const QString& name, bool paletteTrigger)
{
    QVariantList triggers;
    if (paletteTrigger)
        triggers.append(QVariantMap{{QStringLiteral("MacroTriggerType"), QStringLiteral("MacroPalette")}});
    return {{QStringLiteral("UID"), TeUID(100 + n)}, {QStringLiteral("Name"), name},
            {QStringLiteral("Actions"), QVariantList()}, {QStringLiteral("Triggers"), triggers}};
}

// The hot key of an entry's sample macro.
const THotKeyTrigger* TeHotKey(const MacroPaletteItem& item)
{
    return item.mLooseMacro ? item.mLooseMacro->GetHotKeyTriggerFromMacro() : nullptr;
}

QStringList TeNames(const std::vector<MacroPaletteItem>& items)
{
    QStringList names;
    for (const MacroPaletteItem& item : items)
        names << (item.mLooseMacro ? item.mLooseMacro->GetName() : QString());
    return names;
}

QStringList TeSorted(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
    return names;
}

bool TeIsSampleKey(const THotKeyTrigger* key)
{
    if (!key || (key->GetModifiers() & ~kCarbonKeystrokeModifiers) != 0)
        return false;
    for (int n = 0; n <= 14; ++n)
        if (key->GetKeyCode() == SystemDefinedKeys::FnKeyCode(n))
            return true;
    return false;
}

} // namespace

class ThemeEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_PRIVATE_BUS();
        QVLayoutLoader::InstallToolkitClasses();
        EditorFields::InstallClasses();
        QVLayoutLoader::RegisterClass<ThemeEditorActivationView>();
        Platform::SetProcessRole(Platform::ProcessRole::Editor);
        ThemedPaletteThemeStandard::InstallThemes();
        ThemedPaletteInfo::ResetKindsForTesting();
        ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(QStringList());
        mPasteboard = std::make_shared<Platform::MemoryPasteboard>();
        Platform::XPasteboard::Install(mPasteboard);
        mDomain = std::make_unique<MMacroDomain>();
        LoadGroups({});
        XNotificationCenter::AddCocoaObserver(
            this, [this](const XNotification& n) { broadcasts.push_back(n.userInfo); },
            ThemeEditorWindowController::kChangedNotification);
    }
    void TearDown() override
    {
        XNotificationCenter::RemoveEveryCocoaObserver(this);
        if (ThemeEditorWindowController* editor = ThemeEditorWindowController::Shared())
        {
            if (editor->connectionUID())
                ThemeEditorWindowController::clearThemeEditorWindowConnectionUID(*editor->connectionUID());
            editor->window()->hide();
        }
        (void)TestSupport::DrainBus();
        for (const char* key : {"DefaultMacroPaletteStyle", "GlobalMacroPaletteStyle", "ConflictMacroPaletteStyle",
                                "ApplicationsMacroPaletteStyle"})
            QVPreferences::Remove(QVPreferences::PreferenceID{QString::fromLatin1(QVPreferences::kEngineDomain),
                                                              QString::fromLatin1(key)});
        ThemedPaletteInfo::ResetKindsForTesting();
        mDomain.reset();
        Platform::XPasteboard::Install(nullptr);
        ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(std::nullopt);
        Platform::SetProcessRole(Platform::ProcessRole::Engine);
    }

    void LoadGroups(const QVariantList& macros)
    {
        mDomain->LoadFromPropertyList(
            QVariantMap{{QStringLiteral("MacroGroups"),
                         QVariantList{QVariantMap{{QStringLiteral("UID"), TeUID(1)},
                                                  {QStringLiteral("Name"), QStringLiteral("Kitchen")},
                                                  {QStringLiteral("Macros"), macros}}}}},
            std::nullopt);
    }

    // Connects the editor, shown, to a palette of settings `info`, and waits for its connection
    // broadcast.
    ThemeEditorWindowController* Connect(const ThemedPaletteInfo& info, const QString& uid = QStringLiteral("TE-1"),
                                         bool isDefault = false, bool isConflict = false)
    {
        ThemeEditorWindowController::setTitle(QStringLiteral("Sample"), info, {}, uid, isDefault, isConflict, false, true);
        EXPECT_TRUE(TestSupport::DrainBus());
        broadcasts.clear();
        return ThemeEditorWindowController::Shared();
    }
    // The last edit broadcast, after the bus delivered it.
    QVariantMap LastEdit()
    {
        EXPECT_TRUE(TestSupport::DrainBus());
        for (auto it = broadcasts.rbegin(); it != broadcasts.rend(); ++it)
            if (*it && it->value().contains(QStringLiteral("Value")))
                return **it;
        return {};
    }
    static void Click(QVButton* button) { QTest::mouseClick(button->button(), Qt::LeftButton); }
    // Puts `contents` on the clipboard, announced as the engine's clipboard history announces a
    // change.
    void PutOnClipboard(Platform::PasteboardContents contents)
    {
        ASSERT_TRUE(mPasteboard->Write(std::move(contents)));
        XNotificationCenter::PostNotification(QStringLiteral("QV_ClipboardHistoryChanged"));
        ASSERT_TRUE(TestSupport::DrainBus());
    }
    // The settings of the last edit broadcast.
    ThemedPaletteInfo LastEditSettings()
    {
        return ThemedPaletteInfo(PlistDictionary(LastEdit().value(QStringLiteral("Value"))).value_or(QVariantMap()));
    }
    // Types `text` into the field and ends the editing with Return, as the user does.
    static void Type(QVTextField* field, const QString& text)
    {
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(field->lineEdit(), text);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    }
    QVTextField* Field(ThemeEditorWindowController* editor, const char* outlet)
    {
        return editor->property(outlet).value<QVTextField*>();
    }
    QVButton* Button(ThemeEditorWindowController* editor, const char* outlet)
    {
        return editor->property(outlet).value<QVButton*>();
    }
    QVStepper* Stepper(ThemeEditorWindowController* editor, const char* outlet)
    {
        return editor->property(outlet).value<QVStepper*>();
    }

    std::shared_ptr<Platform::MemoryPasteboard> mPasteboard;
    std::unique_ptr<MMacroDomain> mDomain;
    std::vector<std::optional<QVariantMap>> broadcasts;
};

TEST_F(ThemeEditorTest, AHiddenEditorIsNotRetargetedAndAVisibleOneIsWithoutComingForward)
{
    ThemeEditorWindowController::setTitle(QStringLiteral("Hidden"), ThemedPaletteInfo(), {}, QStringLiteral("TE-hidden"),
                                          false, false, false, false);
    ASSERT_TRUE(TestSupport::DrainBus());
    if (ThemeEditorWindowController* editor = ThemeEditorWindowController::Shared())
    {
        EXPECT_NE(editor->connectionUID(), QStringLiteral("TE-hidden"));
    }
    EXPECT_TRUE(broadcasts.empty());

    ThemeEditorWindowController* editor = Connect(ThemedPaletteInfo());
    ASSERT_TRUE(editor && ThemeEditorWindowController::isVisible());
    QWidget* other = new QWidget;
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    ThemeEditorWindowController::setTitle(QStringLiteral("Other"), ThemedPaletteInfo(), {}, QStringLiteral("TE-2"), false,
                                          false, false, false);
    EXPECT_EQ(editor->connectionUID(), QStringLiteral("TE-2"));
    EXPECT_FALSE(editor->window()->isActiveWindow());
    ASSERT_TRUE(TestSupport::DrainBus());
    // The connection broadcast names the object and carries no settings.
    ASSERT_EQ(broadcasts.size(), 1u);
    ASSERT_TRUE(broadcasts[0]);
    EXPECT_EQ(broadcasts[0]->keys(), QStringList{QStringLiteral("UID")});
    delete other;
}

TEST_F(ThemeEditorTest, AnEmptyListPreviewsOneExampleMacroWithARandomFunctionKey)
{
    ThemeEditorWindowController* editor = Connect(ThemedPaletteInfo());
    const std::vector<MacroPaletteItem>& shown = editor->previewController()->macroList();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(TeNames(shown), QStringList{QStringLiteral("Example Macro")});
    EXPECT_TRUE(TeIsSampleKey(TeHotKey(shown[0])));
    EXPECT_EQ(editor->previewController()->cellTitle(0), QStringLiteral("Example Macro"));
    // The preview lies 20 points inside a background 40 points larger than the palette.
    const QRectF preview = editor->previewView()->frame();
    EXPECT_EQ(preview.topLeft(), QPointF(20, 20));
    EXPECT_EQ(editor->background()->minimumSize(), preview.size() + QSizeF(40, 40));
}

TEST_F(ThemeEditorTest, SizeEntryTakesOnlyWholeNumbersWithinTheStepper)
{
    const struct
    {
        const char* typed;
        int size;        // the stepper afterwards
        bool broadcast;  // an edit was broadcast
        const char* shown;
        bool beeped;
    } cases[] = {
        {"0012", 12, true, "0012", false},
        {"0", 16, false, "0", false},
        {"  ", 16, false, "  ", false},
        {"12a", 16, true, "16", true},
        {"99999999999", 16, false, "99999999999", false},
        {"500", 16, false, "500", false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.typed);
        ScopedLogPreferences log({});
        ThemedPaletteInfo info;
        info.mUseDefaultInstead = false;
        ThemeEditorWindowController* editor = Connect(info);
        QVTextField* size = Field(editor, "themeSizeText");
        Type(size, QString::fromLatin1(entry.typed));
        EXPECT_EQ(Stepper(editor, "themeSizeStepper")->intValue(), entry.size);
        const QVariantMap edit = LastEdit();
        EXPECT_EQ(!edit.isEmpty(), entry.broadcast);
        if (entry.broadcast)
        {
            EXPECT_EQ(ThemedPaletteInfo(PlistDictionary(edit.value(QStringLiteral("Value"))).value_or(QVariantMap())).mSize,
                      entry.size);
        }
        EXPECT_EQ(size->stringValue(), QString::fromLatin1(entry.shown));
        EXPECT_EQ(!ScopedLogPreferences::Lines().filter(QStringLiteral("Invalid number")).isEmpty(), entry.beeped);
    }
}

TEST_F(ThemeEditorTest, DefaultThenAChangeMakesTheSettingsExplicitAndRevertRestoresTheConnection)
{
    ThemedPaletteInfo connected;
    connected.mUseDefaultInstead = false;
    connected.mSize = 24;
    connected.mColumns = 3;
    ThemeEditorWindowController* editor = Connect(connected);
    QVButton* revert = Button(editor, "themeRevertStyle");
    QVButton* defaultButton = Button(editor, "themeDefaultStyle");
    EXPECT_FALSE(revert->isEnabled());
    EXPECT_EQ(defaultButton->title(), QStringLiteral("Default"));

    // Default: the object follows the Default palette (no settings of its own).
    Click(defaultButton);
    QVariantMap edit = LastEdit();
    EXPECT_EQ(PlistBool(edit.value(QStringLiteral("UseDefaultInstead"))), true);
    EXPECT_EQ(PlistDictionary(edit.value(QStringLiteral("Value"))), QVariantMap());
    EXPECT_FALSE(defaultButton->isEnabled());

    Click(Button(editor, "themeShrink"));
    edit = LastEdit();
    EXPECT_EQ(PlistBool(edit.value(QStringLiteral("UseDefaultInstead"))), false);
    EXPECT_EQ(PlistBool(PlistDictionary(edit.value(QStringLiteral("Value")))->value(QStringLiteral("Shrink"))), true);
    EXPECT_TRUE(revert->isEnabled());
    EXPECT_TRUE(defaultButton->isEnabled());

    // A paste, then Revert: the settings of the connection, and Revert off again.
    ThemedPaletteInfo pasted;
    pasted.mUseDefaultInstead = false;
    pasted.mSize = 40;
    pasted.mTheme = QStringLiteral("Traditional");
    PutOnClipboard(ThemeEditorPasteboardItem::Contents(pasted, QImage()));
    EXPECT_TRUE(Button(editor, "themePasteStyle")->isEnabled());
    Click(Button(editor, "themePasteStyle"));
    EXPECT_EQ(editor->getTheme().mSize, 40);
    Click(revert);
    ThemedPaletteInfo shown = editor->getTheme();
    EXPECT_EQ(shown, [&] { ThemedPaletteInfo c = connected; c.mUseDefaultInstead = false; return c; }());
    EXPECT_FALSE(revert->isEnabled());
    EXPECT_EQ(LastEditSettings().mSize, 24);
}

TEST_F(ThemeEditorTest, CopyWritesOnlyWhatDiffersBesideAPicture)
{
    ThemedPaletteInfo defaults;
    defaults.mUseDefaultInstead = false;
    ThemeEditorWindowController* editor = Connect(defaults);
    Click(Button(editor, "themeCopyStyle"));
    const QVResult<QByteArray> bytes = mPasteboard->Read(ThemeEditorPasteboardItem::kType);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ThemeEditorPasteboardItem::DictionaryFromBytes(*bytes),
              (QVariantMap{{QStringLiteral("UseDefaultInstead"), false}}));
    EXPECT_TRUE(bytes->startsWith("bplist00"));
    const QVResult<QByteArray> tiff = mPasteboard->Read(QStringLiteral("image/tiff"));
    ASSERT_TRUE(tiff);
    EXPECT_FALSE(QImage::fromData(*tiff).isNull());
    // Our own Copy is seen at once: Paste may take it.
    EXPECT_TRUE(Button(editor, "themePasteStyle")->isEnabled());
}

TEST_F(ThemeEditorTest, APastedDictionaryIsKeptWithinTheControlsLimits)
{
    ThemeEditorWindowController* editor = Connect(ThemedPaletteInfo());
    const struct
    {
        const char* name;
        QVariantMap dictionary;
        int columns;
        int size;
        const char* theme;
    } cases[] = {
        {"columns beyond the stepper",
         {{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Columns"), qint64(1000000000)}},
         int(Stepper(editor, "themeColumnsStepper")->maxValue()), 16, "Traditional"},
        {"unknown theme",
         {{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Theme"), QStringLiteral("No Such Theme")}},
         1, 16, "Traditional"},
        {"loose types ignored",
         {{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Size"), QStringLiteral("40")},
          {QStringLiteral("Columns"), true}, {QStringLiteral("Unknown"), 5}},
         1, 16, "Traditional"},
        {"size below the stepper", {{QStringLiteral("UseDefaultInstead"), false}, {QStringLiteral("Size"), qint64(-5)}},
         1, int(Stepper(editor, "themeSizeStepper")->minValue()), "Traditional"},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        const QVResult<QByteArray> bytes = PlistToData(entry.dictionary);
        ASSERT_TRUE(bytes);
        PutOnClipboard({{ThemeEditorPasteboardItem::kType, *bytes}});
        ASSERT_TRUE(Button(editor, "themePasteStyle")->isEnabled());
        Click(Button(editor, "themePasteStyle"));
        EXPECT_EQ(editor->getTheme().mColumns, entry.columns);
        EXPECT_EQ(editor->getTheme().mSize, entry.size);
        EXPECT_EQ(editor->previewController()->theme().mColumns, entry.columns);
        const ThemedPaletteInfo sent = LastEditSettings();
        EXPECT_EQ(sent.mColumns, entry.columns);
        EXPECT_EQ(sent.mTheme, QString::fromLatin1(entry.theme));
    }
    // Not a dictionary, or not the type: Paste does nothing.
    for (const QByteArray& bytes : {*PlistToData(QVariantList{1, 2}), QByteArray("not a property list")})
    {
        broadcasts.clear();
        PutOnClipboard({{ThemeEditorPasteboardItem::kType, bytes}});
        Click(Button(editor, "themePasteStyle"));
        EXPECT_TRUE(LastEdit().isEmpty());
    }
}

TEST_F(ThemeEditorTest, TheKindsLockTheirControls)
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    info.mUseTrigger = info.mShrink = true;
    ThemeEditorWindowController* editor = Connect(info, ThemedPaletteInfo::UID(2), false, true);
    for (const char* outlet : {"themeUseTrigger", "themeShrink"})
    {
        SCOPED_TRACE(outlet);
        EXPECT_EQ(Button(editor, outlet)->state(), 0);
        EXPECT_FALSE(Button(editor, outlet)->isEnabled());
    }
    EXPECT_EQ(editor->previewController()->fakeHighlightLetter(), 0u);

    editor = Connect(info, ThemedPaletteInfo::UID(0), true, false);
    EXPECT_EQ(Button(editor, "themeDefaultStyle")->title(), QStringLiteral("Reset"));
    EXPECT_TRUE(Button(editor, "themeDefaultStyle")->isEnabled());
    EXPECT_TRUE(Button(editor, "themeUseTrigger")->isEnabled());
    EXPECT_EQ(editor->previewController()->fakeHighlightLetter(), kThemedPaletteNoHighlight);
    // Reset gives the built-in settings as the Default palette's own.
    Click(Button(editor, "themeDefaultStyle"));
    EXPECT_EQ(PlistDictionary(LastEdit().value(QStringLiteral("Value"))),
              (QVariantMap{{QStringLiteral("UseDefaultInstead"), false}}));
}

TEST_F(ThemeEditorTest, KindButtonsPreviewTheirSamples)
{
    ThemeEditorActivationView global;
    global.setKind(1);
    std::vector<MacroPaletteItem> items = global.PreviewList();
    EXPECT_EQ(items.size(), 12u);
    EXPECT_EQ(TeNames(items), TeSorted(ThemeEditorActivationView::kExampleMacroNames()));
    for (const MacroPaletteItem& item : items)
        EXPECT_TRUE(TeIsSampleKey(TeHotKey(item)));

    LoadGroups({TeMacro(1, QStringLiteral("Aa One"), true), TeMacro(2, QStringLiteral("Aa Two"), true),
                TeMacro(3, QStringLiteral("Aa Three"), true), TeMacro(4, QStringLiteral("Aa Four"), true),
                TeMacro(5, QStringLiteral("Aa Five"), true), TeMacro(6, QStringLiteral("Not On A Palette"), false)});
    items = global.PreviewList();
    ASSERT_EQ(items.size(), 12u);
    const QStringList names = TeNames(items);
    EXPECT_EQ(names, TeSorted(names));
    EXPECT_EQ(names.filter(QStringLiteral("Aa ")).size(), 5);
    EXPECT_FALSE(names.contains(QStringLiteral("Not On A Palette")));

    ThemeEditorActivationView conflict;
    conflict.setKind(2);
    items = conflict.PreviewList();
    EXPECT_EQ(TeNames(items), TeSorted(ThemeEditorActivationView::kExampleMacroNames()));
    for (const MacroPaletteItem& item : items)
    {
        const THotKeyTrigger* key = TeHotKey(item);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->GetModifiers(), kCarbonControl | kCarbonOption);
        EXPECT_EQ(key->GetKeyCode(), SystemDefinedKeys::FnKeyCode(3));
    }
}

TEST_F(ThemeEditorTest, OneButtonStaysSelectedAndClosingDeselectsAll)
{
    ThemeEditorActivationView global, conflict;
    global.setKind(1);
    conflict.setKind(2);
    global.selectShow(true);
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(global.isSelected());
    conflict.selectShow(true);
    ASSERT_TRUE(RunMainLoopUntil([&] { return !global.isSelected(); }, 5));
    EXPECT_TRUE(conflict.isSelected());
    EXPECT_EQ(ThemeEditorWindowController::Shared()->connectionUID(), ThemedPaletteInfo::UID(2));

    ThemeEditorWindowController::Shared()->window()->close();
    ASSERT_TRUE(RunMainLoopUntil([&] { return !conflict.isSelected(); }, 5));
    EXPECT_FALSE(global.isSelected());
    // The button asked for the disconnection once deselected.
    EXPECT_FALSE(ThemeEditorWindowController::Shared()->connectionUID());
}

TEST_F(ThemeEditorTest, KindButtonsStoreExplicitSettingsInThePreferences)
{
    ThemedPaletteInfo defaults(ThemedPaletteInfoKinds::kDefault);
    defaults.mSize = 30;
    ThemedPaletteInfo::Save(defaults, ThemedPaletteInfoKinds::kDefault);
    ThemeEditorActivationView global;
    global.setKind(1);
    global.selectShow(true);
    ThemeEditorWindowController* editor = ThemeEditorWindowController::Shared();
    ASSERT_TRUE(TestSupport::DrainBus());
    Click(Button(editor, "themeDefaultStyle"));
    const auto stored = [] {
        return QVPreferences::GetDictionary(QVPreferences::kGlobalMacroPaletteStyleID).value_or(QVariantMap());
    };
    ASSERT_TRUE(RunMainLoopUntil([&] { return !stored().isEmpty(); }, 5));
    EXPECT_EQ(PlistBool(stored().value(QStringLiteral("UseDefaultInstead"))), false);
    EXPECT_EQ(PlistInteger(stored().value(QStringLiteral("Size"))), 30);
    EXPECT_EQ(ThemedPaletteInfo(ThemedPaletteInfoKinds::kGlobal).mSize, 30);
}

TEST_F(ThemeEditorTest, AGroupButtonStoresThroughItsOwner)
{
    struct Owner : ThemeEditorActivationProtocol
    {
        void themeEditorActivationViewSaveTheme(ThemeEditorActivationView*, const ThemedPaletteInfo& info) override
        {
            saved.push_back(info);
        }
        std::vector<ThemedPaletteInfo> saved;
    } owner;
    MMacroGroup* group = MMacroSerializedObject::FindMacroGroupByUID(TeUID(1));
    ASSERT_TRUE(group);
    ThemeEditorActivationView button;
    button.setController(&owner);
    button.setupForMacroGroup(group);
    EXPECT_EQ(button.buttonTitle(), QStringLiteral("Palette Style"));
    button.selectShow(true);
    ThemeEditorWindowController* editor = ThemeEditorWindowController::Shared();
    ASSERT_TRUE(TestSupport::DrainBus());
    EXPECT_TRUE(owner.saved.empty()) << "the connection stores nothing";
    Type(Field(editor, "themeColumnsText"), QStringLiteral("3"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return !owner.saved.empty(); }, 5));
    EXPECT_EQ(owner.saved.back().mColumns, 3);
    EXPECT_FALSE(owner.saved.back().mUseDefaultInstead);
    Click(Button(editor, "themeDefaultStyle"));
    ASSERT_TRUE(RunMainLoopUntil([&] { return owner.saved.size() == 2; }, 5));
    EXPECT_TRUE(owner.saved.back().mUseDefaultInstead);
}

TEST_F(ThemeEditorTest, EveryControlIsNamedAndTheWindowWorksFromTheKeyboard)
{
    ThemedPaletteInfo info;
    info.mUseDefaultInstead = false;
    ThemeEditorWindowController* editor = Connect(info);
    QVWindow* window = editor->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QStringList unnamed;
    for (QWidget* widget : window->findChildren<QWidget*>())
    {
        if (widget->focusPolicy() == Qt::NoFocus || !widget->isVisibleTo(window))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        if (!accessible || accessible->text(QAccessible::Name).isEmpty())
            unnamed << QString::fromLatin1(widget->metaObject()->className());
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u' ').toStdString();

    // Tab reaches the Columns field, typed there.
    ASSERT_TRUE(window->focusWidget());
    QVTextField* columns = Field(editor, "themeColumnsText");
    for (int i = 0; i < 30 && window->focusWidget() != columns->lineEdit(); ++i)
        QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(window->focusWidget(), columns->lineEdit());
    QTest::keyClick(columns->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(columns->lineEdit(), QStringLiteral("2"));
    QTest::keyClick(columns->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(LastEditSettings().mColumns, 2);
    EXPECT_TRUE(Button(editor, "themeHorizontalFirst")->isEnabled());
    // Up on the focused stepper steps it.
    QVStepper* size = Stepper(editor, "themeSizeStepper");
    size->setFocus();
    QTest::keyClick(size, Qt::Key_Up);
    EXPECT_EQ(LastEditSettings().mSize, 17);
    EXPECT_EQ(Field(editor, "themeSizeText")->stringValue(), QStringLiteral("17"));
}

TEST_F(ThemeEditorTest, TheButtonIsANamedButtonThatSpaceSelects)
{
    ThemeEditorActivationView button(QRectF(0, 0, 170, 106));
    button.setKind(3);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Applications Palette Style"));
    EXPECT_NE(button.focusPolicy(), Qt::NoFocus);
    button.show();
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_TRUE(button.isSelected());
    EXPECT_EQ(ThemeEditorWindowController::Shared()->connectionUID(), ThemedPaletteInfo::UID(3));
}

TEST(ThemeEditorBackground, KindsCycleAndPicturesAreChosenByTheirPaths)
{
    const struct
    {
        const char* path;
        bool good;
    } cases[] = {
        {"a.png", true},          {"sub/b.jpg", true}, {"c.jpeg", true}, {"d.tiff", true}, {"e.PNG", false},
        {"f.tif", false},         {".g.png", false},   {"h/.i.png", false}, {".j/k.png", false}, {"png", false},
        {"l.png/m", false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.path);
        EXPECT_EQ(ThemeEditorBackgroundImageSet::GoodImagePath(QString::fromLatin1(entry.path)), entry.good);
    }

    // One picture folder with a broken file and no solid colours: picture, (no colour) picture,
    // grey, picture ...; the broken file leaves the set.
    const QString folder = TestSupport::TestRoot() + QStringLiteral("/backgrounds");
    QDir().mkpath(folder + QStringLiteral("/nested"));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/nested/red.png")));
    ASSERT_TRUE(TestSupport::WriteFile(folder + QStringLiteral("/broken.jpg"), "not an image"));
    ThemeEditorBackgroundImageSet set = ThemeEditorBackgroundImageSet::DesktopPictures({folder});
    EXPECT_EQ(set.entries().size(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const std::optional<QImage> image = set.nextImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->pixelColor(0, 0), QColor(Qt::red));
    }
    EXPECT_EQ(set.entries().size(), 1);

    ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(QStringList{folder});
    ThemeEditorBackgroundView view;
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i)
    {
        view.selectNewImage();
        shown.push_back(view.shownKind());
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 0, 3, 0}));
    ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(std::nullopt);
}

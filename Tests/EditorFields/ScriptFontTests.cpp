// The fonts of script and text views from the editor's nine font preferences: the designators,
// sizes and fallbacks, the text-size preference, and the script sub-editor showing its owner's
// kind of font, again after the text size changed.
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>

#include "Defines/QVPreferences.h"
#include "EditorFields/ActionOnChangeTextView.h"
#include "EditorFields/EditorFieldClasses.h"
#include "EditorFields/Scripts/ScriptSourceController.h"
#include "FieldsTestSupport.h"
#include "EditorKit/ScriptFonts.h"
#include "ScriptTestOwners.h"
#include "UITestSupport.h"

using namespace FieldsTest;
using namespace QVPreferences;

namespace
{
class ScriptFontTest : public FieldsFixture
{
protected:
    void TearDown() override
    {
        for (int32_t type = 0; type < kScriptFontTypeCount; ++type)
            Remove(*ScriptFontPreferenceID(type));
        Remove(kLargeTextID);
        FieldsFixture::TearDown();
    }
    static void Store(int32_t type, const QString& value) { Set(*ScriptFontPreferenceID(type), value); }
};

QString ScriptFontFamily(const QFont& font)
{
    return QFontInfo(font).family();
}
} // namespace

TEST_F(ScriptFontTest, EachKindReadsItsOwnPreference)
{
    const QStringList keys = {"Font-Normal", "Font-Shell", "Font-AppleScript", "Font-JavaScript", "Font-Swift",
                              "Font-HTML",   "Font-JSON",  "Font-Comment",     "Font-Fixed"};
    for (int32_t type = 0; type < kScriptFontTypeCount; ++type)
    {
        const std::optional<PreferenceID> id = ScriptFontPreferenceID(type);
        ASSERT_TRUE(id);
        EXPECT_EQ(id->key, keys[type]);
        EXPECT_EQ(id->domain, QString::fromLatin1(kEditorDomain));
        EXPECT_FALSE(Exists(*id)) << "no value until the user chooses one";
    }
    EXPECT_FALSE(ScriptFontPreferenceID(9));
    EXPECT_FALSE(ScriptFontPreferenceID(-1));
}

TEST_F(ScriptFontTest, DesignatorsSizesAndFallbacks)
{
    const QFont standard = QGuiApplication::font();
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A family the font database has that is neither of the above, to name it.
    QString named;
    for (const QString& family : QFontDatabase::families())
        if (family != ScriptFontFamily(standard) && family != ScriptFontFamily(fixed))
        {
            named = family;
            break;
        }
    ASSERT_FALSE(named.isEmpty()) << "the font database has only one family";
    struct Case
    {
        const char* name;
        int32_t type;
        std::optional<QString> normal; // Font-Normal, when set
        std::optional<QString> own;    // the kind's own preference, when set
        QFont expected;
        double size;
    };
    const Case cases[] = {
        {"nothing set: the standard font at 13", kScriptFontNormal, {}, {}, standard, 13},
        {"the fixed kind without a value is FIXED", kScriptFontFixed, {}, {}, fixed, 13},
        {"the fixed kind ignores the normal value", kScriptFontFixed, "SYSTEM:20", {}, fixed, 13},
        {"another kind without a value takes the normal kind's", kScriptFontJavaScript, "FIXED:15", {}, fixed, 15},
        {"an empty value is no value", kScriptFontJSON, "SYSTEM:16", "", system, 16},
        {"the kind's own value wins", kScriptFontShell, "FIXED:15", "SYSTEM:12", system, 12},
        {"USER", kScriptFontNormal, "USER:18", {}, standard, 18},
        {"a size below 5 is 13", kScriptFontHTML, {}, "FIXED:4", fixed, 13},
        {"no size is 13", kScriptFontComment, {}, "SYSTEM", system, 13},
        {"a size that is no number is 13", kScriptFontSwift, {}, "FIXED:big", fixed, 13},
        {"a font by its name", kScriptFontAppleScript, {}, named + ":14", QFont(named), 14},
        {"an unknown name: the standard font at 13", kScriptFontAppleScript, {}, "No Such Family Here:14", standard,
         13},
        {"three fields: the standard font at 13", kScriptFontNormal, "FIXED:14:9", {}, standard, 13},
        {"a number that is no kind takes the normal kind's", 12, "FIXED:11", {}, fixed, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int32_t type = 0; type < kScriptFontTypeCount; ++type)
            Remove(*ScriptFontPreferenceID(type));
        if (c.normal)
            Store(kScriptFontNormal, *c.normal);
        if (c.own && c.type != kScriptFontNormal)
            Store(c.type, *c.own);
        const QFont font = ScriptFont(c.type);
        EXPECT_EQ(ScriptFontFamily(font), ScriptFontFamily(c.expected));
        EXPECT_DOUBLE_EQ(font.pointSizeF(), c.size);
    }
}

TEST_F(ScriptFontTest, SizesFollowTheTextSizePreference)
{
    Store(kScriptFontNormal, "FIXED:10");
    Set(kLargeTextID, qint64(22));
    EXPECT_DOUBLE_EQ(ScriptFont(kScriptFontNormal).pointSizeF(), 20);
    // The fallbacks are scaled too.
    Store(kScriptFontNormal, "No Such Family Here:10");
    EXPECT_DOUBLE_EQ(ScriptFont(kScriptFontNormal).pointSizeF(), 26);
}

TEST_F(ScriptFontTest, TheScriptTextShowsTheOwnersKindAndFollowsTheTextSize)
{
    EditorFields::InstallClasses();
    Store(kScriptFontNormal, "SYSTEM:12");
    Store(kScriptFontJavaScript, "FIXED:15");
    auto* placeholder = new QVView(QRectF(10, 20, 300, 40));
    window->contentView()->addSubview(placeholder);
    ScriptTestOwners::SourceOwner owner;
    owner.isText = true;
    owner.text = "var a = 1;";
    owner.fontType = kScriptFontJavaScript;
    ScriptSourceController controller;
    controller.setView(placeholder);
    controller.setDelegate(&owner);
    ASSERT_TRUE(controller.initializeDetailView());
    controller.setFields();
    QPlainTextEdit* edit = controller.scriptText()->textEdit();
    EXPECT_EQ(ScriptFontFamily(edit->font()), ScriptFontFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    EXPECT_DOUBLE_EQ(edit->font().pointSizeF(), 15);

    // A larger text size: the same kind again, larger, the text and the owner's model unchanged.
    const qsizetype stored = owner.textsStored.size();
    Set(kLargeTextID, qint64(22));
    controller.largeTextChanged();
    EXPECT_DOUBLE_EQ(edit->font().pointSizeF(), 30);
    EXPECT_EQ(controller.scriptText()->actionStringValue(), "var a = 1;");
    EXPECT_EQ(owner.textsStored.size(), stored);
    // Characters typed from then on take the font too.
    EXPECT_DOUBLE_EQ(edit->currentCharFormat().fontPointSize(), 30);
}

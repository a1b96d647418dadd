// The engine on a macro file whose groups and macros carry every saved icon form: it loads the
// file and runs a macro opened by a link from outside, and the icon code reports nothing on the
// way (the launch step that builds the engine's own icons is in the start-up order test).
#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>
#include <QUuid>

#include "EngineMacroFile.h"
#include "LogTestSupport.h"
#include "MFramework/XIcon.h"
#include "TestSupport.h"

namespace
{
QString NewUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QVariantMap Macro(const QString& name, const QVariant& icon, const QVariantList& actions = {})
{
    return {{QStringLiteral("Name"), name},
            {QStringLiteral("UID"), NewUID()},
            {QStringLiteral("CustomIconData"), icon},
            {QStringLiteral("Triggers"), QVariantList()},
            {QStringLiteral("Actions"), actions}};
}
} // namespace

TEST(EngineIcons, SavedIconFormsLoadAndTheMacroRuns)
{
    QV_REQUIRE_PRIVATE_BUS();
    const QString folder = QDir::tempPath() + QStringLiteral("/icon-folder-with-dashes");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QVariant gear = XIcon(QVIconRegistry::kGear).GetSavedData(); // "QVEP-Gear"
    QImage pixels(20, 20, QImage::Format_ARGB32);
    pixels.fill(Qt::magenta);
    const QVariant tiff = XIcon(*QVImage::FromQImage(pixels)).GetSavedData();
    ASSERT_EQ(tiff.typeId(), QMetaType::QByteArray);
    const QVariantList macros{
        Macro(QStringLiteral("Icons Run"), gear,
              {QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Log")},
                           {QStringLiteral("Text"), QStringLiteral("icon macro ran")}}}),
        Macro(QStringLiteral("Path"), QStringLiteral("QVEP-GenericFolder-") + folder),
        Macro(QStringLiteral("Character"), QStringLiteral("QVEC=Circle=QVCOLOR:255,0,0,255=a#2b=60=0=0=0=QVCOLOR:0,0,0,255")),
        Macro(QStringLiteral("Layout"), QStringLiteral("QVKL-xkb:us:dvorak")),
        Macro(QStringLiteral("Image"), tiff),
    };
    const QVariantMap file{
        {QStringLiteral("MacroDefaultsVersion"), 1},
        {QStringLiteral("MacroPreferencesVersion"), 1},
        {QStringLiteral("PreferenceSaveUUID"), NewUID()},
        {QStringLiteral("MacroGroups"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Icons")},
                                  {QStringLiteral("UID"), NewUID()},
                                  // The character form of earlier versions: rewritten on load.
                                  {QStringLiteral("CustomIconData"), QStringLiteral("QVEC-Rounded-A")},
                                  {QStringLiteral("Macros"), macros}}}},
    };
    QProcess engine;
    ASSERT_TRUE(TestSupport::StartEngineOnFixture(engine, {.root = file},
                                                  QStringLiteral("qvtrigger://m=Icons%20Run")));
    const auto ran = [] {
        for (const QString& line : TestSupport::LogLines())
            if (line.contains(QStringLiteral("icon macro ran")))
                return true;
        return false;
    };
    ASSERT_TRUE(TestSupport::RunMainLoopUntil(ran, 30));
    const QStringList lines = TestSupport::LogLines();
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("XIcon")) || line.contains(QStringLiteral("QVIcon")))
            << line.toStdString();
    engine.terminate();
    ASSERT_TRUE(engine.waitForFinished(10000));
}

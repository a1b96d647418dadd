// The About window: its version (or the one the preference fakes), one window per process that a
// second showing brings forward and closing ends, the time saved kept current from the engine's
// statistics, labels coloured before their ": ", and addresses shown without their scheme, query
// or trailing slash.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>

#include "App/QVAboutController.h"
#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "HIFramework/QVWindowExtensions.h"
#include "TestSupport.h"
#include "UITestSupport.h"
#include "Utility/Colors/NamedColors.h"
#include "Utility/Text/QVDisplayText.h"
#include "XCAF/XNotificationCenter.h"

using TestSupport::RunMainLoopUntil;

namespace
{
const QVPreferences::PreferenceID kFakeVersion{QString::fromLatin1(QVPreferences::kEditorDomain),
                                               QStringLiteral("FakeAboutVersion")};

// What the field shows, as a reader sees it (its rich text without the markup).
QString Shown(const QVWrappingTextField* field)
{
    if (field->label()->textFormat() != Qt::RichText)
        return field->stringValue();
    QTextDocument document;
    document.setHtml(field->label()->text());
    return document.toPlainText();
}

void CloseAbout()
{
    if (QVAboutController* shown = QVAboutController::Shown())
        shown->window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TEST(AboutWindow, AddressesAsShown)
{
    const struct
    {
        const char* url;
        const char* shown;
    } cases[] = {
        {"https://quavrel.example/", "quavrel.example"},
        {"https://quavrel.example/docs/?from=about#top", "quavrel.example/docs"},
        {"mailto:support@quavrel.example", "support@quavrel.example"},
        {"http://host/path/", "host/path"},
        {"file:///tmp/x", "/tmp/x"},
        {"HTTPS://Host/", "HTTPS://Host"},
        {"host/", "host"},
        {"", ""},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.url);
        EXPECT_EQ(SimplifyURLForDisplay(QString::fromUtf8(entry.url)), QString::fromUtf8(entry.shown));
    }
}

TEST(AboutWindow, LabelsAreColouredBeforeTheirColon)
{
    QVLayoutLoader::InstallToolkitClasses();
    QVWrappingTextField field(QRectF(0, 0, 300, 20));
    const struct
    {
        const char* text;
        bool coloured;
    } cases[] = {
        {"Time saved: 3 minutes", true}, {"No colon here", false}, {": starts with it", false},
        {"Ends with: ", false},          {"Colon:without space", false},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.text);
        SetColonField(&field, QString::fromUtf8(entry.text));
        EXPECT_EQ(Shown(&field), QString::fromUtf8(entry.text));
        EXPECT_EQ(field.label()->textFormat() == Qt::RichText, entry.coloured);
        if (entry.coloured)
        {
            EXPECT_TRUE(field.label()->text().contains(NamedColors::aboutLabel().Resolve().name()));
            EXPECT_TRUE(field.label()->text().contains(NamedColors::aboutValue().Resolve().name()));
        }
        field.label()->setTextFormat(Qt::PlainText);
    }
}

TEST(AboutWindow, OneWindowTheFakeVersionAndTheLiveTimeSaved)
{
    QV_REQUIRE_PRIVATE_BUS();
    QVLayoutLoader::InstallToolkitClasses();
    QVPreferences::Set(kFakeVersion, QStringLiteral("9.9 (test)"));
    QVAboutController::showAboutWindow();
    QVAboutController* first = QVAboutController::Shown();
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->window());
    EXPECT_EQ(first->window()->windowTitle(), QStringLiteral("About Quavrel"));
    EXPECT_EQ(first->versionTextField()->stringValue(), QStringLiteral("Version 9.9 (test)"));
    EXPECT_TRUE(Shown(first->timeSavedTextField()).startsWith(QStringLiteral("Time saved by your macros: ")));
    EXPECT_FALSE(first->applicationURLTextField()->stringValue().contains(QStringLiteral("://")));
    EXPECT_FALSE(first->applicationMailToTextField()->stringValue().startsWith(QStringLiteral("mailto:")));
    EXPECT_FALSE(first->copyrightTextField()->stringValue().isEmpty());
    ASSERT_TRUE(TestSupport::ActivateForTest(first->window()));
    EXPECT_TRUE(QVAboutController::isAboutWindowFront());

    // Shown again: the same window.
    const QPointer<QVWindow> window = first->window();
    QVAboutController::showAboutWindow();
    EXPECT_EQ(QVAboutController::Shown(), first);
    EXPECT_EQ(QVAboutController::Shown()->window(), window.data());

    // The engine's statistics; a post without the value changes nothing.
    const QString before = Shown(first->timeSavedTextField());
    XNotificationCenter::PostNotification(QStringLiteral("QV_MacroStatsUpdated"),
                                          QVariantMap{{QStringLiteral("All"), QVariantMap{}}});
    XNotificationCenter::PostNotification(
        QStringLiteral("QV_MacroStatsUpdated"),
        QVariantMap{{QStringLiteral("All"), QVariantMap{{QStringLiteral("TimeSaved"), 7260.0}}}});
    ASSERT_TRUE(RunMainLoopUntil([&] { return Shown(first->timeSavedTextField()) != before; }, 5));
    EXPECT_TRUE(Shown(first->timeSavedTextField()).contains(qvr::stringWithTimeSaved(7260)))
        << Shown(first->timeSavedTextField()).toStdString();

    // Closed, it ends; the next showing builds a new one, with the fake version gone.
    CloseAbout();
    EXPECT_FALSE(QVAboutController::Shown());
    EXPECT_TRUE(window.isNull());
    QVPreferences::Remove(kFakeVersion);
    QVAboutController::showAboutWindow();
    ASSERT_TRUE(QVAboutController::Shown());
    EXPECT_EQ(QVAboutController::Shown()->versionTextField()->stringValue(),
              QStringLiteral("Version ") + QCoreApplication::applicationVersion());
    CloseAbout();
}

TEST(AboutWindow, TheLayoutIsSound)
{
    QVAboutController::InstallClasses();
    QFile file(QStringLiteral(":/Editor/Layouts/About.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QVLayoutLoader::Lint(QStringLiteral("About"), file.readAll()), QStringList());
}

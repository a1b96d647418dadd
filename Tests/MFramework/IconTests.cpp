// The icon value, its saved form and the built-in registry, without a GUI application: text is
// not drawn here (the UI tests draw character icons with text).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtGui/QColor>

#include "Defines/QVAppearance.h"
#include "Defines/QVPreferences.h"
#include "Platform/FileOpener.h"
#include "LogTestSupport.h"
#include "MFramework/QVIconRegistry.h"
#include "MFramework/QVSymbols.h"
#include "MFramework/XClipboardDataSet.h"
#include "MFramework/XIcon.h"
#include "Utility/Colors/NamedColors.h"
#include "TestSupport.h"
#include "Utility/Images/QVImageExtensions.h"

namespace
{

QVImage Solid(QColor colour, int side = 100)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    return *QVImage::FromQImage(image);
}

// Pixel (x, y) counted from the bottom left, as the drawing code counts.
QColor Probe(const QVImage& image, int pixels, double x, double y)
{
    const std::optional<QVImage> rendered = qvr::imageWithPixelSize(image, QSizeF(pixels, pixels));
    return QColor::fromRgba(rendered->PixelAt(int(x), pixels - 1 - int(y)));
}

int Count(const QStringList& lines, const QString& text)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.contains(text);
    return n;
}

QString Saved(const XIcon& icon)
{
    return icon.GetSavedData().toString();
}

} // namespace

TEST(QVIconRegistry, TableNamesAndLookups)
{
    EXPECT_EQ(QVIconRegistryName(QVIconRegistry::kGear), "Gear");
    EXPECT_EQ(QVIconRegistryName(QVIconRegistry::k1Password), "1Password");
    EXPECT_EQ(int32_t(QVIconRegistry::kGenericApplication), 71);
    EXPECT_EQ(int32_t(QVIconRegistry::kKeyboardLayout), 131);
    EXPECT_STREQ(kQVIconRegistryNames[154], "COUNT");
    EXPECT_EQ(kQVIconRegistryNames[155], nullptr);
    EXPECT_EQ(QVIconRegistryFromName("GenericFolder"), QVIconRegistry::kGenericFolder);
    EXPECT_EQ(QVIconRegistryFromName("genericfolder"), std::nullopt);
}

TEST(QVIconRegistry, EntriesWithoutImagesAndOnlyTheEndReported)
{
    ScopedLogPreferences log({});
    for (const int32_t n : {0, 154, -1, 155, 1000})
    {
        SCOPED_TRACE(n);
        EXPECT_FALSE(QVIconRegistryImageWithName(QVIconRegistry(n)));
    }
    EXPECT_EQ(Count(log.Lines(), "Assertion Failed"), 1);
}

TEST(QVIconRegistry, ImagesBySourceCachedAndNamed)
{
    // Drawn, resource, themed and application entries each give an image; a second request is
    // the cached one.
    for (const QVIconRegistry entry : {QVIconRegistry::kGear, QVIconRegistry::kWindow, QVIconRegistry::kGenericFolder,
                                       QVIconRegistry::kGenericApplication, QVIconRegistry::kAppleScript,
                                       QVIconRegistry::kQuavrel, QVIconRegistry::kSmartFolder})
    {
        SCOPED_TRACE(QVIconRegistryName(entry).toStdString());
        const std::optional<QVImage> image = QVIconRegistryImageWithName(entry);
        ASSERT_TRUE(image);
        EXPECT_TRUE(QVIconRegistryImageWithName(entry)->IsSameObject(*image));
    }
    // Resource images keep their resource names; drawn and themed images take the entry's.
    EXPECT_EQ(QVIconRegistryImageWithName(QVIconRegistry::kRight)->Name(), "Next");
    EXPECT_EQ(QVIconRegistryImageWithName(QVIconRegistry::kUser)->Name(), "Fast User Switch");
    EXPECT_EQ(QVIconRegistryImageWithName(QVIconRegistry::kGear)->Name(), "Gear");
    EXPECT_EQ(QVIconRegistryImageWithName(QVIconRegistry::kGenericFolder)->Name(), "GenericFolder");
    EXPECT_TRUE(QVIconRegistryImageWithName(QVIconRegistry::kHistoryTemplate)->IsTemplate());
}

TEST(QVIconRegistry, SharedCommandSymbolTakesTheFirstName)
{
    const std::optional<QVImage> keyCaps = QVIconRegistryImageWithName(QVIconRegistry::kKeyCaps);
    const std::optional<QVImage> badge = QVIconRegistryImageWithName(QVIconRegistry::kHotKeyBadge);
    ASSERT_TRUE(keyCaps && badge);
    EXPECT_EQ(keyCaps->Name(), "KeyCaps");
    EXPECT_EQ(badge->Name(), "KeyCaps");
}

TEST(QVIconRegistry, ApplicationIconFallbacks)
{
    // Nothing installed under these identifiers: the settings panes fall back by pane, the rest to
    // the generic application icon; the answer for no identifier and no path is kept.
    const std::optional<QVImage> generic = QVIconRegistryImageWithName(QVIconRegistry::kGenericApplication);
    const std::optional<QVImage> none = QVIconRegistryImageWithApplicationBundleID(std::nullopt, std::nullopt);
    ASSERT_TRUE(generic && none);
    EXPECT_TRUE(none->IsSameObject(*generic));
    EXPECT_TRUE(QVIconRegistryImageWithApplicationBundleID(std::nullopt, std::nullopt)->IsSameObject(*none));
    EXPECT_TRUE(QVIconRegistryImageWithApplicationBundleID(QStringLiteral("org.example.Nothing"), std::nullopt)
                    ->IsSameObject(*generic));
    // An installed application's own icon, by desktop-file ID.
    const QString apps = QDir::homePath() + "/.local/share/applications";
    const QString icons = qEnvironmentVariable("XDG_DATA_HOME") + "/icons/hicolor/48x48/apps";
    ASSERT_TRUE(QDir().mkpath(qEnvironmentVariable("XDG_DATA_HOME") + "/applications") && QDir().mkpath(icons));
    ASSERT_TRUE(Solid(Qt::red, 48).HasPixels());
    QFile png(icons + "/org.example.Red.png");
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(*qvr::dataRepresentationOfType(Solid(Qt::red, 48), qvr::BitmapFileType::PNG));
    png.close();
    QFile entry(qEnvironmentVariable("XDG_DATA_HOME") + "/applications/org.example.Red.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=Red\nExec=true\nIcon=org.example.Red\n");
    entry.close();
    const std::optional<QVImage> red = QVIconRegistryImageWithApplicationBundleID(QStringLiteral("org.example.Red"), std::nullopt);
    ASSERT_TRUE(red);
    EXPECT_EQ(QColor::fromRgba(red->PixelAt(10, 10)), QColor(Qt::red));
}

// An application of the test's own: a desktop entry in the user's applications folder whose icon
// is a solid square at an absolute path.
void InstallApplication(const QString& identifier, QColor colour)
{
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    ASSERT_TRUE(QDir().mkpath(data + "/applications") && QDir().mkpath(data + "/pictures"));
    const QString picture = data + "/pictures/" + identifier + ".png";
    QFile png(picture);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write(*qvr::dataRepresentationOfType(Solid(colour, 48), qvr::BitmapFileType::PNG));
    png.close();
    QFile entry(data + "/applications/" + identifier + ".desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write("[Desktop Entry]\nType=Application\nName=" + identifier.toUtf8() + "\nExec=true\nIcon=" +
                picture.toUtf8() + "\n");
}

QColor Centre(const std::optional<QVImage>& image)
{
    return image ? QColor::fromRgba(image->PixelAt(10, 10)) : QColor();
}

// The browser and mail entries follow the desktop's default handlers and the browser
// preferences; settings panes are the desktop's settings panels.
TEST(QVIconRegistry, BrowserMailAndSettingsEntriesFollowTheDesktop)
{
    InstallApplication(QStringLiteral("org.example.Browser"), Qt::red);
    InstallApplication(QStringLiteral("org.example.Mailer"), Qt::green);
    InstallApplication(QStringLiteral("org.example.Chromey"), Qt::blue);
    InstallApplication(QStringLiteral("gnome-display-panel"), Qt::yellow);
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_TRUE(QDir().mkpath(config));
    QFile handlers(config + "/mimeapps.list");
    ASSERT_TRUE(handlers.open(QIODevice::WriteOnly));
    handlers.write("[Default Applications]\nx-scheme-handler/http=org.example.Browser.desktop\n"
                   "x-scheme-handler/mailto=org.example.Mailer.desktop\n");
    handlers.close();
    if (!Platform::DefaultApplicationID(QStringLiteral("x-scheme-handler/http")))
        GTEST_SKIP() << "gio is not installed";
    QVPreferences::Set(QVPreferences::kAppleScriptGoogleChromeBundleIDID, QStringLiteral("org.example.Chromey"));

    const struct
    {
        QVIconRegistry entry;
        QColor colour;
        const char* why;
    } cases[] = {
        {QVIconRegistry::kSafari, Qt::red, "no application under the Safari preference: the default browser"},
        {QVIconRegistry::kGoogleChrome, Qt::blue, "the application the Chrome preference names"},
        {QVIconRegistry::kMail, Qt::green, "the default mail handler"},
        {QVIconRegistry::kDisplay, Qt::yellow, "the display settings panel"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.why);
        const std::optional<QVImage> image = QVIconRegistryImageWithName(c.entry);
        EXPECT_EQ(Centre(image), c.colour);
        if (image)
        {
            EXPECT_EQ(image->Name(), QVIconRegistryName(c.entry));
        }
    }
    // Without an appearance settings panel, its pane shows a themed settings icon.
    const std::optional<QVImage> appearance = QVIconRegistryImageWithName(QVIconRegistry::kPreferencePane);
    ASSERT_TRUE(appearance);
    EXPECT_NE(Centre(appearance), QColor(Qt::yellow));
}

// A desktop without icon themes: exits 0 when the display settings entry shows the Window picture.
QV_TEST_CHILD(DisplayIconWithoutThemes)
{
    const std::optional<QVImage> display = QVIconRegistryImageWithName(QVIconRegistry::kDisplay);
    return display && display->Name() == QLatin1String("Window") ? 0 : 1;
}

TEST(QVIconRegistry, DisplayPaneUnknownShowsTheWindowPicture)
{
    // The themes and the settings panels live in the data folders: a child whose data folders are
    // empty knows no display settings icon.
    const QString empty = QDir::tempPath() + QStringLiteral("/no-data-folders");
    ASSERT_TRUE(QDir().mkpath(empty));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), empty);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), empty);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--qv-child"), QStringLiteral("DisplayIconWithoutThemes")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
}

TEST(XIcon, SavedFormsReadAndWriteBack)
{
    ScopedLogPreferences log({});
    const QString folder = QDir::tempPath() + "/icons-with-a-dash";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = QDir::tempPath() + "/not-there-yet";
    struct Case
    {
        QString saved;
        QString written; // what it writes back
        XIconSaveFormat format;
        bool hasImage;
    } cases[] = {
        {"QVEP-Gear", "QVEP-Gear", XIconSaveFormat::kRegistry, true},
        {"QVEP-GenericFolder-" + folder, "QVEP-GenericFolder-" + folder, XIconSaveFormat::kRegistryWithPath, true},
        {"QVEP-GenericFolder-" + missing, "QVEP-GenericFolder", XIconSaveFormat::kRegistry, true},
        {"QVEP-None", "", XIconSaveFormat::kRegistry, false},
        {"QVKL-xkb:us:dvorak", "QVKL-xkb:us:dvorak", XIconSaveFormat::kKeyboardLayout, true},
        {"QVKL-", "QVEP-KeyboardLayout", XIconSaveFormat::kRegistry, true},
        {"QVEC=Circle=QVCOLOR:255,0,0,255=A=50=1=2=0=QVCOLOR:0,0,0,255",
         "QVEC=Circle=QVCOLOR:255,0,0,255=A=50=1=2=0=QVCOLOR:0,0,0,255", XIconSaveFormat::kCustomCharacter, true},
        // A tenth field is ignored; a size of 9 or less, or without digits, reads as 85.
        {"QVEC=Square=QVCOLOR:0,0,255,255=B=5=0=0=0=QVCOLOR:0,0,0,255=extra",
         "QVEC=Square=QVCOLOR:0,0,255,255=B=85=0=0=0=QVCOLOR:0,0,0,255", XIconSaveFormat::kCustomCharacter, true},
        {"QVEC=Odd=QVCOLOR:0,0,255,255=B=x=0=0=0=QVCOLOR:0,0,0,255",
         "QVEC=Rounded=QVCOLOR:0,0,255,255=B=85=0=0=0=QVCOLOR:0,0,0,255", XIconSaveFormat::kCustomCharacter, true},
        // Colours that do not scan: a blue fill, black text.
        {"QVEC=Rounded=red=B=50=0=0=0=black", "QVEC=Rounded=QVCOLOR:0,0,255,255=B=50=0=0=0=QVCOLOR:0,0,0,255",
         XIconSaveFormat::kCustomCharacter, true},
        {"QVEC=Rounded=QVCOLOR:0,0,255,255=B=50=0=0=0", "", XIconSaveFormat::kRegistry, false},
        {"QVEC-Rounded-old", "", XIconSaveFormat::kRegistry, false},
        {"QVEP-gear", "", XIconSaveFormat::kRegistry, false},
        {"something else", "", XIconSaveFormat::kRegistry, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.saved.toStdString());
        const XIcon icon = XIcon::FromSavedData(c.saved);
        EXPECT_EQ(icon.GetSaveFormat(), c.format);
        EXPECT_EQ(icon.Defined(), c.hasImage);
        EXPECT_EQ(Saved(icon), c.written);
        EXPECT_EQ(icon.GetSavedData().isValid(), !c.written.isEmpty());
    }
    const QStringList lines = log.Lines();
    EXPECT_EQ(Count(lines, "XIcon::FromSavedData failed to find internal icon “gear” from “QVEP-gear”"), 1);

    // The path's first answer is kept for the process, even after the file appears.
    ASSERT_TRUE(QDir().mkpath(missing));
    EXPECT_EQ(Saved(XIcon::FromSavedData("QVEP-GenericFolder-" + missing)), "QVEP-GenericFolder");

    EXPECT_TRUE(XIcon::CustomDataNeedsUpdating(QStringLiteral("QVEC-Rounded")));
    EXPECT_FALSE(XIcon::CustomDataNeedsUpdating(QStringLiteral("QVEC=Rounded")));
    EXPECT_FALSE(XIcon::CustomDataNeedsUpdating(QByteArray("QVEC-")));

    EXPECT_FALSE(XIcon::FromSavedData(QVariant::fromValue(nullptr)).Defined());
    EXPECT_FALSE(XIcon::FromSavedData(qint64(3)).Defined());
}

TEST(XIcon, CharacterTextEscaping)
{
    struct Case
    {
        const char* text;
        const char* field;
    } cases[] = {
        {"ab=cdef", "ab#2cdef"}, {"ab=cd#ef", "ab#2cd#1ef"}, {"ab#=ef", "ab#1#2ef"},
        {"ab###===ef", "ab#1#1#1#2#2#2ef"}, {"abcdef", "abcdef"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const XIcon icon(XIconCustomIconShape::kRounded, QVColor(QColor(Qt::red)), XIconFontStyle::kSystemFont,
                         QString::fromUtf8(c.text), QVColor(QColor(Qt::black)), 50, 0, 0,
                         XIconCustomIconSelection::kNoSelection);
        const QString saved = Saved(icon);
        EXPECT_EQ(saved.split('=').value(3), QString::fromUtf8(c.field));
        XIcon::CharacterParameters read;
        ASSERT_TRUE(XIcon::GetSavedDataFromCharacterString(saved, read));
        EXPECT_EQ(read.text, QString::fromUtf8(c.text));
        EXPECT_EQ(XIcon::FromSavedData(saved), icon);
    }
    // A "#" followed by anything else stays.
    XIcon::CharacterParameters read;
    ASSERT_TRUE(XIcon::GetSavedDataFromCharacterString("QVEC=Rounded=QVCOLOR:0,0,0,255=a#3b#=50=0=0=0=QVCOLOR:0,0,0,255", read));
    EXPECT_EQ(read.text, "a#3b#");
}

TEST(XIcon, OrderingAndSavingRules)
{
    ScopedLogPreferences log({});
    const XIcon gear(QVIconRegistry::kGear);
    const XIcon image(Solid(Qt::green, 8));
    const XIcon character = XIcon::FromSavedData(QStringLiteral("QVEC=Rounded=QVCOLOR:0,0,0,255=A=50=0=0=0=QVCOLOR:0,0,0,255"));
    // A dimmed-only difference compares equal; nothing first, strings, then data.
    EXPECT_EQ(gear.CompareWithSame(gear.DimmedIcon()), 0);
    EXPECT_EQ(XIcon().CompareWithSame(gear), -1);
    EXPECT_EQ(gear.CompareWithSame(XIcon()), 1);
    EXPECT_EQ(gear.CompareWithSame(image), -1);
    EXPECT_EQ(character.CompareWithSame(image), -1);
    EXPECT_EQ(image.CompareWithSame(character), 1);
    EXPECT_EQ(character.CompareWithSame(gear), -1); // "QVEC=" < "QVEP-"

    // Image icons save 16, 32 and 64 pixel representations as TIFF, never the dimmed image; with
    // only the text forms asked, nothing.
    const QVariant data = image.DimmedIcon().GetSavedData();
    ASSERT_EQ(data.typeId(), QMetaType::QByteArray);
    const std::optional<QVImage> read = QVImage::FromEncodedData(data.toByteArray());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Representations().size(), 3u);
    EXPECT_EQ(read->Representations()[2].pixels.width(), 64);
    EXPECT_EQ(QColor::fromRgba(read->PixelAt(30, 30)), QColor(Qt::green));
    EXPECT_FALSE(image.GetSavedData(OnlySimpleSavedData::kTextFormsOnly).isValid());
    // Read back, the data writes its own bytes again.
    EXPECT_EQ(XIcon::FromSavedData(data).GetSavedData().toByteArray(), data.toByteArray());
    // Bad data: an image-less image icon, reported.
    const XIcon bad = XIcon::FromSavedData(QByteArray("not an image"));
    EXPECT_FALSE(bad.Defined());
    EXPECT_EQ(bad.GetSaveFormat(), XIconSaveFormat::kImage);
    EXPECT_EQ(Count(log.Lines(), "result.mImage"), 1);

    // Selected or unselected character icons and composites are not meant to be saved.
    const XIcon selected(XIconCustomIconShape::kCircle, QVColor(QColor(Qt::red)), XIconFontStyle::kSystemFont,
                         QStringLiteral("A"), std::nullopt, 50, 0, 0, XIconCustomIconSelection::kSelected);
    EXPECT_EQ(selected.GetSaveFormat(), XIconSaveFormat::kCantSave);
    EXPECT_FALSE(selected.GetSavedData(OnlySimpleSavedData::kTextFormsOnly).isValid());
    EXPECT_EQ(Count(log.Lines(), "mSaveFormat != XIconSaveFormat::kCantSave"), 1);
}

TEST(XIcon, ValueSemanticsAndConstructors)
{
    XIcon gear(QVIconRegistry::kGear);
    const XIcon copy = gear;
    XIcon moved;
    moved = std::move(gear);
    EXPECT_FALSE(gear.Defined()); // NOLINT(bugprone-use-after-move): the source is left without objects
    EXPECT_FALSE(gear.GetCustomData());
    EXPECT_EQ(gear.GetRegistry(), QVIconRegistry::kGear);
    EXPECT_EQ(moved, copy);

    // Dimming twice changes nothing; undimming shows the image again; the saved form stays.
    const XIcon dimmed = copy.DimmedIcon();
    EXPECT_TRUE(dimmed.GetImageForDisplay()->IsSameObject(*dimmed.DimmedIcon().GetImageForDisplay()));
    EXPECT_TRUE(dimmed.UndimmedIcon().GetImageForDisplay()->IsSameObject(*copy.GetImageForDisplay()));
    EXPECT_EQ(Saved(dimmed), "QVEP-Gear");

    // A process that does not exist: the generic application icon.
    const XIcon process(int(999999));
    EXPECT_EQ(process.GetSaveFormat(), XIconSaveFormat::kRegistry);
    EXPECT_EQ(Saved(process), "QVEP-GenericApplication");

    // A keyboard layout has no picture of its own here: the KeyboardLayout one, kept per layout.
    const XIcon layout(XIconKeyboardLayout(), QStringLiteral("xkb:de"));
    EXPECT_EQ(layout.GetSaveFormat(), XIconSaveFormat::kKeyboardLayout);
    EXPECT_TRUE(XIcon(XIconKeyboardLayout(), QStringLiteral("xkb:de")).GetImageForDisplay()->IsSameObject(*layout.GetImageForDisplay()));
    EXPECT_EQ(XIcon(XIconKeyboardLayout(), QString()).GetRegistry(), QVIconRegistry::kKeyboardLayout);

    // A composite has the background's size.
    const XIcon composite(XIcon(Solid(Qt::red, 40)), XIcon(QVIconRegistry::kGear));
    EXPECT_EQ(composite.GetImageForDisplay()->PointSize(), QSizeF(40, 40));

    // The clipboard of an icon: its display image at 16, 32 and 64 pixels.
    const auto set = XClipboardDataSet::MakeShared(XIcon(Solid(Qt::blue, 10)));
    std::vector<QString> types;
    set->ApplyBlock([&types](const QString& type, const QByteArray&) { types.push_back(type); });
    EXPECT_EQ(types, std::vector<QString>{QStringLiteral("public.tiff")});
    EXPECT_FALSE(set->PlainText());
}

TEST(XIcon, DrawingProbes)
{
    // The badge covers (0.46w, 0.04h, 0.5w, 0.5h), counted from the bottom left.
    const XIcon composite(XIcon(Solid(Qt::red)), XIcon(Solid(Qt::blue)));
    const QVImage badged = *composite.GetImageForDisplay();
    EXPECT_EQ(Probe(badged, 100, 47, 5), QColor(Qt::blue));
    EXPECT_EQ(Probe(badged, 100, 95, 53), QColor(Qt::blue));
    EXPECT_EQ(Probe(badged, 100, 44, 5), QColor(Qt::red));
    EXPECT_EQ(Probe(badged, 100, 70, 56), QColor(Qt::red));
    EXPECT_EQ(Probe(badged, 100, 70, 2), QColor(Qt::red));

    // Dimming lightens only the opaque pixels.
    QImage half(100, 100, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x)
            half.setPixelColor(x, y, Qt::red);
    const QVImage dimmed = *XIcon(*QVImage::FromQImage(half)).DimmedIcon().GetImageForDisplay();
    const QColor lit = Probe(dimmed, 100, 20, 50);
    EXPECT_EQ(lit.red(), 255);
    EXPECT_NEAR(lit.green(), 153, 2);
    EXPECT_EQ(lit.alpha(), 255);
    EXPECT_EQ(Probe(dimmed, 100, 80, 50).alpha(), 0);
}

TEST(XIcon, GearRingAndHands)
{
    for (const bool dark : {false, true})
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        QVAppearance::DesktopAppearanceChanged(dark);
        const QColor stroke = NamedColors::gearStroke().Resolve();
        const auto isStroke = [&stroke](const QColor& c) {
            return std::abs(c.red() - stroke.red()) < 12 && std::abs(c.blue() - stroke.blue()) < 12 && c.alpha() > 200;
        };
        // The ring strokes the circle of radius 5 units about (8, 8), v units wide (2 light, 1.5
        // dark). At 320 pixels a unit is 20 pixels; 105 degrees lies between two teeth.
        const QVImage plain = QVIconRegistryGearImage(false, false, GearInsideColor::kGearEmpty);
        const auto at = [](double radius) {
            const double a = 105 * M_PI / 180;
            return QPointF(160 + radius * std::cos(a), 160 + radius * std::sin(a));
        };
        const QPointF outer = at(118), inner = at(82), middle = at(100);
        EXPECT_TRUE(isStroke(Probe(plain, 320, middle.x(), middle.y())));
        EXPECT_EQ(isStroke(Probe(plain, 320, outer.x(), outer.y())), !dark);
        EXPECT_EQ(isStroke(Probe(plain, 320, inner.x(), inner.y())), !dark);
        // Hands: one up; the other at three o'clock, or at half past four with the second flag.
        const QVImage three = QVIconRegistryGearImage(true, false, GearInsideColor::kGearEmpty);
        const QVImage halfPastFour = QVIconRegistryGearImage(true, true, GearInsideColor::kGearEmpty);
        EXPECT_FALSE(isStroke(Probe(plain, 160, 110, 80)));
        EXPECT_TRUE(isStroke(Probe(three, 160, 80, 110)));
        EXPECT_TRUE(isStroke(Probe(three, 160, 110, 80)));
        EXPECT_FALSE(isStroke(Probe(three, 160, 101, 59)));
        EXPECT_TRUE(isStroke(Probe(halfPastFour, 160, 101, 59)));
        EXPECT_FALSE(isStroke(Probe(halfPastFour, 160, 110, 80)));
    }
    QVAppearance::DesktopAppearanceChanged(false);
}

TEST(XIcon, SelectedOutlineOfADarkGreyFill)
{
    const XIcon icon(XIconCustomIconShape::kSquare, QVColor(QColor(60, 60, 60)), XIconFontStyle::kSystemFont,
                     QString(), std::nullopt, 50, 0, 0, XIconCustomIconSelection::kSelected);
    // At 64 pixels the square is inset by 4 and outlined 4 wide about its edge.
    const QColor outline = Probe(*icon.GetImageForDisplay(), 64, 4, 32);
    EXPECT_NEAR(outline.hueF(), 0.62, 0.01);
    EXPECT_NEAR(outline.valueF(), 1.0, 0.01);
    EXPECT_NEAR(outline.saturationF(), 0.5, 0.01);
    // A light fill is outlined in a darker shade of itself.
    const XIcon light(XIconCustomIconShape::kSquare, QVColor(QColor(200, 220, 255)), XIconFontStyle::kSystemFont,
                      QString(), std::nullopt, 50, 0, 0, XIconCustomIconSelection::kSelected);
    EXPECT_NEAR(Probe(*light.GetImageForDisplay(), 64, 4, 32).valueF(), 0.5, 0.02);
}

TEST(QVSymbols, SymbolicIconsByName)
{
    ASSERT_TRUE(QVSymbols::HasSymbols()) << "the fallback icon theme has symbolic icons";
    const std::optional<QVImage> find = QVSymbols::IconWithName(QStringLiteral("edit-find"));
    ASSERT_TRUE(find);
    EXPECT_EQ(find->Name(), "edit-find");
    EXPECT_TRUE(find->HasPixels());
    EXPECT_FALSE(QVSymbols::IconWithName(QStringLiteral("no-such-symbol")));
    EXPECT_FALSE(QVSymbols::IconWithName(QStringLiteral("../edit-find")));

    // A symbol-style character icon draws the symbol in its text colour over the shape.
    const XIcon icon(XIconCustomIconShape::kSquare, QVColor(QColor(Qt::white)), XIconFontStyle::kSymbol,
                     QStringLiteral("edit-find"), QVColor(QColor(Qt::red)), 100, 0, 0,
                     XIconCustomIconSelection::kNoSelection);
    const std::optional<QVImage> drawn = qvr::imageWithPixelSize(*icon.GetImageForDisplay(), QSizeF(64, 64));
    int red = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const QColor c = QColor::fromRgba(drawn->PixelAt(x, y));
            red += c.red() > 200 && c.green() < 80;
        }
    EXPECT_GT(red, 50);
}

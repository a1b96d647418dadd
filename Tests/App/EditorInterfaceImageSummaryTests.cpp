// The summaries of every application, window, input, screen and image action as a user sees
// them: a macro file written by Python's plistlib with one macro per family (holding every type
// of it, images as TIFF data, a file source and a screen area), each macro chosen from another X
// client and read over AT-SPI; the switcher's swatch found in a capture made by ImageMagick.
#include "EditorSummaryRun.h"

#include <QImage>

#include "PrivateXServer.h"

namespace
{
const char kWriteInterfaceImageMacros[] = R"PY(
import plistlib, struct, sys

def tiff(width, height, rgb):
    # An uncompressed RGB TIFF: header, pixels, then one directory of the tags readers need.
    pixels = bytes(rgb) * (width * height)
    tags = [(256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, 0), (259, 3, 1, 1), (262, 3, 1, 2),
            (273, 4, 1, 8), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels))]
    directory = 8 + len(pixels)
    bits = directory + 2 + 12 * len(tags) + 4
    out = b"II*\x00" + struct.pack("<I", directory) + pixels + struct.pack("<H", len(tags))
    for tag, kind, count, value in tags:
        if tag == 258:
            value = bits
        if kind == 3 and count == 1:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    return out + struct.pack("<I", 0) + struct.pack("<HHH", 8, 8, 8)

tail = {"Name": "Tail", "BundleIdentifier": "org.example.Tail"}
def macro(n, name, actions):
    return {"UID": "0E1D7A11-0000-4000-8000-0000000004C%d" % n, "Name": name, "CreationDate": 788000000.0,
            "ModificationDate": 788000000.0, "Triggers": [], "Actions": actions}
interface = [
    {"MacroActionType": "ProgramSwitcher", "WindowType": "VerticalList", "IconSize": 32, "HideOthers": True,
     "Red": 200, "Green": 30, "Blue": 60, "Alpha": 100},
    {"MacroActionType": "WindowSwitcher", "SortAlphabetically": True},
    {"MacroActionType": "ApplicationLauncher", "ApplicationMask": 5},
    {"MacroActionType": "BringWindowsForward"},
    {"MacroActionType": "SwitchToLastApplication", "AllWindows": False},
    {"MacroActionType": "SwitchToNextApplication"},
    {"MacroActionType": "ActivateApplication", "Application": tail, "AlreadyActivatedActionType": "Hide"},
    {"MacroActionType": "ApplyModifiersToApplication", "Application": tail},
    {"MacroActionType": "QuitOthers", "HonorExcluded": False},
    {"MacroActionType": "QuitAll"},
    {"MacroActionType": "QuitSpecificApp"},
    {"MacroActionType": "HideOthers"},
    {"MacroActionType": "HideAll"},
    {"MacroActionType": "HideCurrent"},
    {"MacroActionType": "HideSpecificApp", "Application": tail},
    {"MacroActionType": "ShowAll"},
    {"MacroActionType": "ShowSpecificApp", "Application": tail},
    {"MacroActionType": "FastUserSwitch"},
    {"MacroActionType": "SetKeyboardLayout", "KeyboardLayoutID": "de", "KeyboardLayoutName": "German"},
    {"MacroActionType": "SimulateKeystroke", "Modifiers": 0, "KeyCode": 0},
    {"MacroActionType": "SimulateModifiers", "Modifiers": 2048},
    {"MacroActionType": "MouseMoveAndClick", "Modifiers": 4352, "MouseDrag": "Hold"},
    {"MacroActionType": "ScrollWheelEvent"},
    {"MacroActionType": "SelectMenuItem", "Menu": ["File", "Export", ""]},
    {"MacroActionType": "PressButton"},
    {"MacroActionType": "ManipulateWindow", "Action": "MoveAndResize", "Targeting": "FrontWindow",
     "HorizontalExpression": "11", "VerticalExpression": "12", "WidthExpression": "13", "HeightExpression": "14"},
    {"MacroActionType": "ScreenCapture", "ScreenArea": {"ScreenAreaType": "WindowFront"}},
    {"MacroActionType": "FindImage", "ImageSource": "File", "ImagePath": "/tmp/needle.png", "Selection": "Best",
     "Variable": "Spot"},
    {"MacroActionType": "SelectMenuByName", "InitialSearch": "export"},
]
screen = [
    {"MacroActionType": "DarkMode", "DarkModeAction": "Toggle"},
    {"MacroActionType": "HiliteLocation", "Animate": False, "DisplayTime": "2"},
    {"MacroActionType": "SetScreenResolution"},
]
images = [
    {"MacroActionType": "OCRImage", "ImageSource": "Image", "Image": tiff(24, 24, (10, 160, 90))},
    {"MacroActionType": "OCRImage", "ImageSource": "Screen",
     "ImageScreenArea": {"ScreenAreaType": "Area", "LeftExpression": "5", "TopExpression": "6",
                         "WidthExpression": "70", "HeightExpression": "80"}},
    {"MacroActionType": "SetFileIcon", "ImageSource": "File", "ImagePath": "/tmp/icon.png"},
    {"MacroActionType": "TransformImage"},
    {"MacroActionType": "ResizeImage", "ResizeAction": "Crop", "Left": "1", "Top": "2", "Width": "3", "Height": "4"},
    {"MacroActionType": "CompositeImage", "Left": "7", "Top": "8", "Width": "0", "Height": "0"},
    {"MacroActionType": "DrawImage"},
    {"MacroActionType": "GetImageSize", "Variable": "Size"},
    {"MacroActionType": "TrimImage"},
    {"MacroActionType": "DisplayImage"},
    {"MacroActionType": "NewImage"},
    {"MacroActionType": "SetDesktopImage", "Scaling": "CenterUnscaled", "Red": 0, "Green": 0, "Blue": 255},
]
root = {
    "MacroGroups": [
        {"UID": "0E1D7A11-0000-4000-8000-000000000401", "Name": "Interface and Images", "CreationDate": 788000000.0,
         "Macros": [macro(1, "Interface Family", interface), macro(2, "Screen Family", screen),
                    macro(3, "Images Family", images)]},
    ],
    "FavoriteActions": [],
    "MacroDefaultsVersion": 102,
    "MacroPreferencesVersion": 102,
    "PreferenceSavedDate": "2026_12_01",
    "PreferenceSaveUUID": "0E1D7A11-0000-4000-8000-00000000F401",
    "Version": "1.0",
}
with open(sys.argv[1], "wb") as f:
    plistlib.dump(root, f, fmt=plistlib.FMT_BINARY)
)PY";

// The Program Switcher's colour, filled into its swatch.
bool HasSwitcherColour(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
        {
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - 200) <= 6 && std::abs(c.green() - 30) <= 6 && std::abs(c.blue() - 60) <= 6)
                return true;
        }
    return false;
}
} // namespace

TEST(EditorInterfaceImageSummary, EveryTypeShowsItsTitleAndBody)
{
    QV_REQUIRE_ACCESSIBILITY_BUS();
    QV_PRIVATE_X_SERVER(display, true);
    const std::vector<EditorSummaryRun::FamilyCase> cases = {
        {"Interface Family",
         {"Display in vertical list.", "Icon size: 32", "Hide other applications when switching.", "Sort alphabetically.",
          "Display applications, running applications.", "Bring just one window to the front.",
          "If already at the front, hide the application.", "Quit Others Including Excluded Applications",
          "Hide All Except Excluded Applications", "With Control,Command at", "Show: File \u21E2 Export",
          "To: (11,12, 13,14)", "Find the best image to Variable \u201CSpot\u201D", "Image from",
          "Default search: export."}},
        {"Screen Family", {"Display for 2 seconds."}},
        {"Images Family",
         {"Using Apple Text Recognition", "From (1,2) 3 wide, 4 high.", "At (7,8).", "To variable \u2018Size\u2019",
          "Center unscaled, Background Fill:", "Line from (100,100) by (200,200), 5 thick"}},
    };
    bool swatchFound = false;
    EditorSummaryRun::ExpectFamiliesShown(
        display, kWriteInterfaceImageMacros, QStringLiteral("interface-image-macros.plist"),
        {QStringLiteral("Interface and Images")}, cases,
        [&](const EditorSummaryRun::FamilyCase& shown) {
            if (std::string(shown.macro) != "Interface Family")
                return;
            const QString path = TestSupport::TestRoot() + QStringLiteral("/interface-family.png");
            swatchFound = TestSupport::RunMainLoopUntil(
                [&] {
                    const TestSupport::OutsideRun captured =
                        TestSupport::RunToEnd(TestSupport::OutsideProgram("import"),
                                              {QStringLiteral("-display"), display, QStringLiteral("-window"),
                                               QStringLiteral("root"), path});
                    return captured.exitCode == 0 && HasSwitcherColour(QImage(path));
                },
                10);
        });
    EXPECT_TRUE(swatchFound) << "no pixel of the Program Switcher's swatch on the screen";
}

// The palette theme editor connected to a group and to each shared palette kind, over a fixed
// grey background, and the four kind buttons selected and not. A probe checks that a selected
// button draws its selection only while the application is active.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>

#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindow.h"
#include "MFramework/ThemedPaletteThemes.h"
#include "Platform/Platform.h"
#include "Utility/Keyboard/Modifiers.h"
#include "ScreenRegistry.h"
#include "ThemeEditor/ThemeEditorActivationView.h"
#include "ThemeEditor/ThemeEditorBackgroundView.h"
#include "ThemeEditor/ThemeEditorWindowController.h"

namespace
{
// The editor's window connected as a button of `kind` (-1: a group's) connects it, drawn into a
// picture: the window is the process's one and stays.
std::unique_ptr<QWidget> ThemeEditorConnectedTo(int kind)
{
    QVLayoutLoader::InstallToolkitClasses();
    ThemedPaletteThemeStandard::InstallThemes();
    ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(QStringList());
    ThemeEditorActivationView button;
    if (kind >= 0)
        button.setKind(kind);
    // A fixed list, so the picture does not change with the random samples.
    std::vector<MacroPaletteItem> items;
    for (const QString& name : ThemeEditorActivationView::kExampleMacroNames().mid(0, kind == 2 ? 12 : 4))
        items.push_back(ThemeEditorActivationView::SampleMacroItem(name, kCarbonCommand, kind == 2 ? 3 : 5));
    // Connected once to make the window, then with the grey fixed.
    ThemeEditorWindowController::setTitle(QStringLiteral("Screens"), ThemedPaletteInfo(), items,
                                          QStringLiteral("Screens-first"), false, false, false, true);
    ThemeEditorWindowController* editor = ThemeEditorWindowController::Shared();
    editor->background()->SetFixedGreyForTesting(0.6);
    const QString uid = kind >= 0 ? button.themeUID() : QStringLiteral("Screens-group");
    ThemeEditorWindowController::setTitle(kind >= 0 ? button.paletteTitle() : QStringLiteral("Kitchen"),
                                          button.themedPaletteInfo(), items, uid, button.isDefault(),
                                          button.isConflict(), button.isGlobal(), true);
    auto label = std::make_unique<QLabel>();
    label->setPixmap(editor->window()->grab());
    label->resize(label->pixmap().size());
    ThemeEditorWindowController::clearThemeEditorWindowConnectionUID(uid);
    editor->window()->hide();
    ThemeEditorBackgroundView::SetBackgroundFoldersForTesting(std::nullopt);
    return label;
}

QImage DrawnButton(int kind, bool selected, bool active)
{
    ThemedPaletteThemeStandard::InstallThemes();
    ThemeEditorActivationView button(QRectF(0, 0, 170, 106));
    button.setKind(kind);
    // Selected as a connection leaves it, without connecting the editor.
    button.setSelected(selected);
    QImage image(170, 106, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    button.DrawButton(painter, active);
    return image;
}
} // namespace

QV_REGISTER_SCREEN(ThemeEditorGroup, "ThemeEditorGroup")
{
    return ThemeEditorConnectedTo(-1);
}

QV_REGISTER_SCREEN(ThemeEditorDefault, "ThemeEditorDefault")
{
    return ThemeEditorConnectedTo(0);
}

QV_REGISTER_SCREEN(ThemeEditorGlobal, "ThemeEditorGlobal")
{
    return ThemeEditorConnectedTo(1);
}

QV_REGISTER_SCREEN(ThemeEditorConflict, "ThemeEditorConflict")
{
    return ThemeEditorConnectedTo(2);
}

QV_REGISTER_SCREEN(ThemeEditorApplications, "ThemeEditorApplications")
{
    return ThemeEditorConnectedTo(3);
}

QV_REGISTER_SCREEN(ThemeEditorKindButtons, "ThemeEditorKindButtons")
{
    // Top row unselected, bottom row selected, kinds left to right.
    auto label = std::make_unique<QLabel>();
    QImage sheet(4 * 180, 2 * 116, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int kind = 0; kind < 4; ++kind)
        for (int row = 0; row < 2; ++row)
            painter.drawImage(QPointF(kind * 180 + 5, row * 116 + 5), DrawnButton(kind, row == 1, true));
    painter.end();
    label->setPixmap(QPixmap::fromImage(sheet));
    label->resize(sheet.size());
    return label;
}

TEST(ThemeEditorScreens, ASelectedButtonShowsItsSelectionOnlyWhileTheApplicationIsActive)
{
    for (int kind = 0; kind < 4; ++kind)
    {
        SCOPED_TRACE(kind);
        const QImage plain = DrawnButton(kind, false, true);
        EXPECT_NE(DrawnButton(kind, true, true), plain) << "the selection does not show";
        EXPECT_EQ(DrawnButton(kind, true, false), plain) << "the selection shows in an inactive application";
        EXPECT_EQ(DrawnButton(kind, false, false), plain);
    }
}

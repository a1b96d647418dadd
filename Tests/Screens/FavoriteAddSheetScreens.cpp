// The sheet that names new favourite actions, with Replace off (the name names no favourite)
// and on (it names exactly one, in other letter case).
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>

#include "Actions/Framework/HActionList.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVWindowExtensions.h"
#include "MacrosWindow/FavoriteActions.h"
#include "MacrosWindow/FavoriteAddSheet.h"
#include "MacrosWindow/MacrosWindowController.h"
#include "ScreenRegistry.h"
#include "XCAF/XPropertyList.h"

namespace
{
std::shared_ptr<HActionList> FavoriteSheetActions()
{
    auto actions = std::make_shared<HActionList>();
    actions->LoadActionsFromPropertyList(QVariantList{QVariantMap{{QStringLiteral("MacroActionType"), QStringLiteral("Comment")},
                                                                  {QStringLiteral("Title"), QStringLiteral("Tidy Up")},
                                                                  {QStringLiteral("Text"), QString()}}});
    return actions;
}

std::unique_ptr<QWidget> FavoriteSheetPicture(bool replace)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    MacrosWindowController::InstallClasses();
    FavoriteActions::LoadFromPropertyList(QVariant());
    if (replace)
        FavoriteActions::Add(QStringLiteral("COMMENT: TIDY UP"), FavoriteSheetActions(), false);
    auto* sheet = new FavoriteAddSheet;
    auto label = std::make_unique<QLabel>();
    if (sheet->SetupWithActions(FavoriteSheetActions()))
    {
        EXPECT_EQ(sheet->replaceButton()->isEnabled(), replace);
        label->setPixmap(sheet->sheet()->grab());
        // The keep-alive set lets it go.
        qvr::removeWindowController(sheet);
    }
    else
        delete sheet;
    label->adjustSize();
    FavoriteActions::LoadFromPropertyList(QVariant());
    return label;
}
} // namespace

QV_REGISTER_SCREEN(FavoriteAddSheet, "FavoriteAddSheet")
{
    return FavoriteSheetPicture(false);
}

QV_REGISTER_SCREEN(FavoriteAddSheetReplace, "FavoriteAddSheetReplace")
{
    return FavoriteSheetPicture(true);
}

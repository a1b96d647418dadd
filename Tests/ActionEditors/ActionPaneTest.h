// An action pane built offscreen from its layout, as its row builds it, over an action the test
// keeps: the owner records every commit, and the pane's view sits in a shown window.
#pragma once

#include <memory>

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/ActionEditorRegistry.h"
#include "Actions/Framework/HBaseAction.h"
#include "EditorFields/EditorFieldClasses.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "HIFramework/QVWindow.h"
#include "TestSupport.h"

class ActionPaneTestOwner : public ActionEditorPaneOwner
{
public:
    explicit ActionPaneTestOwner(std::unique_ptr<HBaseAction> action) : mAction(std::move(action)) {}
    HBaseAction* safeMacroAction() const override { return mAction.get(); }
    bool isTemporaryMacroActionForImage() const override { return false; }
    void madeChange(const QString& undoTitle) override { commits << undoTitle; }
    void setWarning(const std::optional<QString>&) override {}
    void updatePressHoldWarning(int) override {}
    void updatePressHoldBooleanWarning(bool) override {}

    QVariantMap plist() const { return mAction->CopyToPropertyList(); }

    QStringList commits;
    std::unique_ptr<HBaseAction> mAction;
};

// The fixture action of Tests/Fixtures/ActionPanes/<name>.plist.
inline std::unique_ptr<HBaseAction> ActionPaneFixture(const QString& name)
{
    QFile file(TestSupport::Fixture(QStringLiteral("ActionPanes/%1.plist").arg(name)));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return HBaseAction::CreateActionFromXML(QString::fromUtf8(file.readAll()));
}

struct ActionPaneUnderTest
{
    std::unique_ptr<ActionEditorPane> pane;
    std::unique_ptr<QVWindow> window;
};

// The registered pane of the owner's action, its layout built and filled, shown in a window.
inline ActionPaneUnderTest BuildActionPane(ActionPaneTestOwner& owner)
{
    QVLayoutLoader::InstallToolkitClasses();
    EditorFields::InstallClasses();
    ActionEditorRegistry::InstallActionEditors();
    ActionPaneUnderTest built;
    built.pane = ActionEditorRegistry::Create(ActionEditorRegistry::PaneClassNameFor(*owner.safeMacroAction()));
    if (!built.pane || !built.pane->detailNibName())
        return {};
    built.pane->setOwner(&owner);
    if (!qvr::qvr_cachedNibNamed(*built.pane->detailNibName(), built.pane.get()) || !built.pane->actionDetailView())
        return {};
    QVView* detail = built.pane->actionDetailView();
    built.window = std::make_unique<QVWindow>(QRectF(100, 100, detail->frame().width(), detail->frame().height()));
    built.window->contentView()->addSubview(detail);
    built.pane->detailViewAwakeFromNib();
    built.window->show();
    built.pane->initializeDetailView();
    // A pane that grew while it was filled (a calculation widens its number fields) keeps its
    // top where the window's is.
    detail->move(0, 0);
    built.window->resize(detail->size());
    return built;
}

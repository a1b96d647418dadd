// A pane registered by the action row tests: it counts the hooks the row calls, refreshes on the
// action list updater's steps when asked to, and offers one text field. Its layout is as tall as
// a closed row, so opened rows keep the list's geometry.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPointer>

#include "ActionEditors/ActionEditorPane.h"
#include "ActionEditors/ActionEditorRegistry.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVTextField.h"

class ActionRowsTestPane : public ActionEditorPane
{
    Q_OBJECT
    Q_PROPERTY(QVTextField* field READ field WRITE setField)
public:
    // The class name the tests register it under: the comment action's pane.
    static constexpr const char* kPaneName = "ACommentEditor";

    static void Register(std::function<void(ActionRowsTestPane*)> updated = {})
    {
        QVLayoutLoader::RegisterOwnerClass(staticMetaObject, [] { return new ActionRowsTestPane; });
        ActionEditorRegistry::Register(QString::fromLatin1(kPaneName), [updated] {
            auto pane = std::make_unique<ActionRowsTestPane>();
            pane->mUpdated = updated;
            return pane;
        });
    }
    static void Unregister() { ActionEditorRegistry::Unregister(QString::fromLatin1(kPaneName)); }

    std::optional<QString> detailNibName() const override { return QStringLiteral("AActionRowsTestPane"); }
    void initializeDetailView() override { ++initialized; }
    void parentViewDidInit() override { ++parentInits; }
    bool respondsToActionListUpdaterUpdate() const override { return bool(mUpdated); }
    void actionListUpdaterUpdate() override
    {
        if (mUpdated)
            mUpdated(this);
    }

    QVTextField* field() const { return i_field; }
    void setField(QVTextField* field) { i_field = field; }

    int initialized = 0;
    int parentInits = 0;

private:
    std::function<void(ActionRowsTestPane*)> mUpdated;
    QPointer<QVTextField> i_field;
};

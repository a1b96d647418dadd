// Open a Preference Pane: there are no preference panes here, so running it fails clearly.
#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

#include "Actions/Framework/HActionOf.h"
#include "XCAF/XAlias.h"
#include "XCAF/XPlistFields.h"

class AOpenPrefPane : public HActionOf<AOpenPrefPane, HActionType::SystemPrefPane>
{
public:
    AOpenPrefPane() = default;

    float DoAction() override;
    bool IsActionCompleted() override;
    // Unless forced, a pane that still exists is kept; otherwise the first listed pane whose
    // path names "Appearance" is taken, else the first of all (by name).
    void UpdateToDefaultValues(bool forNewAction) override;
    // Where the panes a new action may default to are listed: the editor's pane; none is set in
    // the engine, which makes no new actions.
    using PanePathsSource = std::function<QStringList()>;
    static void SetPanePathsSource(PanePathsSource source);
    QString InternalGetActionDescriptionString() const override;
    XIcon GetActionDescriptionXIcon() const override;

    // The pane's path, only while something exists there.
    virtual std::optional<QString> GetFilePath() const { return mPane.GetPath(); }
    virtual void SetFilePath(const QString& path) { mPane = XAlias(path); }

private:
    friend HActionOf;
    static const PlistFields<AOpenPrefPane>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AOpenPrefPane& from);

    XAlias mPane;
};

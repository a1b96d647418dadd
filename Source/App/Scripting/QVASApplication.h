// The application object of the editor's scripting interface: the root of every specifier,
// its macro group, smart group and macro collections (each built on first request and kept
// until the next commit, save, undo, redo, insertion or removal, so that a removal by index
// refers to the array the script last received), and its properties. Main thread only.
#pragma once

#include <memory>
#include <optional>

#include "App/Scripting/QVASScriptingObject.h"
#include "MacrosWindow/MacrosWindowChange.h"

class QVASApplication : public QVASScriptingObject
{
public:
    static std::shared_ptr<QVASApplication> Shared();

    QString classKey() const override { return QStringLiteral("application"); }
    QString description() const override { return QStringLiteral("<QVASApplication>"); }

    QVASObjectList macroGroups();
    QVASObjectList smartGroups();
    QVASObjectList macros();
    QVASObjectPtr valueInMacroGroupsWithUniqueID(const QString& uid);
    QVASObjectPtr valueInSmartGroupsWithUniqueID(const QString& uid);
    QVASObjectPtr valueInMacrosWithUniqueID(const QString& uid);
    void insertInMacroGroups(const QVASObjectPtr& object);
    void insertInSmartGroups(const QVASObjectPtr& object);
    void insertInMacros(const QVASObjectPtr& object);
    void removeFromMacroGroupsAtIndex(qint64 index);
    void removeFromSmartGroupsAtIndex(qint64 index);
    void removeFromMacrosAtIndex(qint64 index);
    // The default macro group's object (the group is made when missing).
    QVASObjectPtr globalMacroGroup();
    QVASObjectPtr disabledGroupHolder();

    std::optional<QVASObjectList> elements(const QString& key) override;
    QVASObjectPtr valueWithUniqueID(const QString& key, const QString& uid) override;
    std::optional<QVASEvaluated> objectProperty(const QString& key) override;
    std::optional<QVariant> valueForProperty(const QString& key) override;
    bool setValueForProperty(const QString& key, const QVariant& value) override;
    bool insertElement(const QString& key, const QVASObjectPtr& object) override;
    bool removeElementAtIndex(const QString& key, qint64 index) override;

    // A new, detached object of a Make call's class; null for an unknown class, or after
    // -2700 for a class a script cannot make.
    static QVASObjectPtr NewObjectOfClass(const QString& classKey);
    // The collection of the application a new object of this class goes to by default.
    static QString DefaultCollectionOf(const QVASScriptingObject& object);

    // Drops the three cached arrays (macrosSavedClearAppleScriptCaches).
    static void ClearCaches();
    // Whether a cache is held now (tests).
    bool HasCachedMacroGroups() const { return mMacroGroups.has_value(); }

    // Every committed change of a script: the windows, undo, the coalesced save.
    static void Commit(const QString& undoTitle, const MacrosWindowChange& change);

private:
    std::optional<QVASObjectList> mMacroGroups;
    std::optional<QVASObjectList> mSmartGroups;
    std::optional<QVASObjectList> mMacros;
    QVASObjectPtr mDisabledGroupHolder;
};

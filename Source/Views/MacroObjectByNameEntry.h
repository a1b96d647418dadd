// A macro, macro group or smart group offered by name. The object is looked up by its UID on
// every use, so an entry outlives a deleted or reloaded macro safely: it then stops matching and
// has no trigger text and no icon. It matches through the object's own searchable facts, so the
// whole macro search language works on it.
#pragma once

#include "Views/AddSimpleByNameEntryProtocol.h"

class MMacroSerializedObject;

class MacroObjectByNameEntry final : public AddSimpleByNameEntryProtocol
{
public:
    explicit MacroObjectByNameEntry(const MMacroSerializedObject& object);
    // Null once the object no longer exists.
    MMacroSerializedObject* macroObject() const;
    const QString& uid() const { return mUID; }

    bool matches(const StringSearcher& searcher) const override;
    // The name at creation, without its sorting prefix.
    QString byNameText() const override { return mName; }
    QString byNameInfo() const override { return QString(); }
    QString wikiURL() const override { return QString(); }
    // A macro's display trigger, briefly; empty for groups, macros without triggers and objects
    // that have gone.
    std::optional<QString> triggerText() const override;
    // The icon as lists show it, dimmed while the object is not active; none once it has gone.
    std::optional<QVImage> image() const override;

private:
    QString mUID;
    QString mName;
};

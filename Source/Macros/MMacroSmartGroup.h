// A saved search over all macros: a name and search strings in the macro search language. Its
// macros are not stored: they are every macro, in any group, that matches at least one of its
// search strings. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QStringList>

#include "Macros/MMacroSerializedObject.h"
#include "Utility/Text/StringSearcher.h"

class MMacro;

class MMacroSmartGroup : public MMacroSerializedObject
{
public:
    // Throws XException for a broken entry.
    explicit MMacroSmartGroup(const QVariant& propertyList);
    ~MMacroSmartGroup() override;

    QString GetName() const override;
    void SetName(const QString& name) override;
    QString GetUnambiguousName() const override;
    // The latest modification time of the matching macros (excluded macros left out); 0 when
    // none match.
    double GetModificationTime() const override;
    XIcon GetXIcon() const override;
    // Never dimmed.
    XIcon GetXIconWithDisabledBadge() const override { return GetXIcon(); }
    void Edit() override;
    MMacroSmartGroup* GetAsMacroSmartGroup() override { return this; }
    const MMacroSmartGroup* GetAsMacroSmartGroup() const override { return this; }
    void AddMatchStrings(StringSearchee& searchee) const override;
    QVariantMap CopyToPropertyList() const override;
    void LoadFromPropertyList(const QVariant& entry) override;
    QString SerializedObjectKindName() const override;

    const QStringList& GetSearchStrings() const { return mSearchStrings; }
    void SetSearchStrings(const QStringList& strings) { mSearchStrings = strings; }
    // What an editor lists: the stored strings, or one empty string when there are none, so a
    // smart group always offers a search to type into.
    QStringList SafeGetSearchStrings() const
    {
        return mSearchStrings.isEmpty() ? QStringList{QString()} : mSearchStrings;
    }

    // One searcher per search string, in order.
    void GetStringSearchers(std::vector<StringSearcher>& searchers) const;
    static bool MatchesAll(const std::vector<StringSearcher>& searchers);
    static bool MatchesMacro(std::vector<StringSearcher>& searchers, const MMacro* macro);

    // ---- The editor's operations

    // A copy for `what`: the common step, the name and the search strings.
    std::unique_ptr<MMacroSmartGroup> Clone(CloneFor what) const;
    // Any of its searches ages by itself.
    bool IsTimeSensitive() const;
    // The built-in group of every macro: named "All Macros" with the one search "all:".
    bool IsAllMacros() const;
    static bool IsAllMacrosName(const QString& name);
    QString GetXML() const;
    // Smart groups, then groups, then macros; within a kind by name.
    static int CompareAlphabeticallyEntries(const MMacroSerializedObject* lhs, const MMacroSerializedObject* rhs,
                                            void* context = nullptr);
    // The same order as a strict weak ordering, for std::sort.
    static bool StrictWeakCompareAlphabeticallyEntries(const MMacroSerializedObject* lhs,
                                                       const MMacroSerializedObject* rhs)
    {
        return CompareAlphabeticallyEntries(lhs, rhs) < 0;
    }

    void DoForEveryMacro(const std::function<void(MMacro*)>& block) const;
    // Appends every matching macro and lowers `validity` to the searchers' smallest.
    void GetEveryMacro(std::vector<MMacro*>& macros, double& validity) const;

private:
    std::optional<QString> mName;
    QStringList mSearchStrings{QString()};
};

// One insertable token as the editor's insert-token menus, completion and by-name picker show
// it. The list comes from the localised text "kInsertToken": heading lines without a colon,
// then lines "TOKEN%:name" (";;;" in a token stands for a colon), and optionally "###" to end.
#pragma once

#include <optional>
#include <vector>

#include <QString>

class StringSearcher;

class TokenEntry
{
public:
    // Every ";;;" of `token` becomes ":".
    TokenEntry(const QString& category, const QString& token, const QString& name);

    // Rebuilt from the localised text on every call; nullopt (after an assertion) when the text
    // is missing or holds a line it cannot split.
    static std::optional<std::vector<TokenEntry>> tokens();
    static std::optional<std::vector<TokenEntry>> TokensFromText(const QString& text);
    static TokenEntry variableTokenEntry();
    static TokenEntry dictionaryTokenEntry();

    const QString& category() const { return mCategory; }
    const QString& token() const { return mToken; }
    const QString& name() const { return mName; }

    QString byNameText() const { return mToken; }
    QString byNameInfo() const { return mName; }
    // The help-page name: "%Variable%VarName%" gives "Variable", "%|%" "VBAR", "%Hex8%…" "Hex".
    QString wikiName() const;
    // The help page "token" at the URL-encoded wiki name.
    QString wikiURL() const;

    bool matches(const StringSearcher& searcher) const;
    // Finder-like order (case-insensitive, numbers by value); negative, 0 or positive.
    int compareCategoryToken(const TokenEntry& other) const;
    int compareToken(const TokenEntry& other) const;
    int compareName(const TokenEntry& other) const;
    QString description() const;

private:
    QString mCategory;
    QString mToken;
    QString mName;
};

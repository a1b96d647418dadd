// Hands out the matches of a search text in a text one at a time, or (the "between" kinds) the
// pieces of the text between matches, as the text, the 1-based position, or the position and
// length. Every search runs from the end of the previous match to the end of the text; an empty
// match still moves on by one code unit, so no search loops.
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

#include "Utility/Text/QVRange.h"
#include "XCAF/XPlistFields.h"

enum class SubstringsInSearchKind : int32_t
{
    kCaseSensitive = 0,
    kCaseInsensitive,
    kMatch,
    kCaseSensitiveBetween,
    kCaseInsensitiveBetween,
    kMatchBetween,
};

inline constexpr const char* kSubstringsInSearchKindNames[] = {
    "CaseSensitive",        "CaseInsensitive",        "Match",
    "CaseSensitiveBetween", "CaseInsensitiveBetween", "MatchBetween",
};
inline constexpr PlistEnum<SubstringsInSearchKind> kSubstringsInSearchKinds{kSubstringsInSearchKindNames,
                                                                            SubstringsInSearchKind::kMatch};

enum class SubstringsInResultType : int32_t
{
    kString = 0,
    kPosition,
    kRange,
};

inline constexpr const char* kSubstringsInResultTypeNames[] = {"String", "Position", "Range"};
inline constexpr PlistEnum<SubstringsInResultType> kSubstringsInResultTypes{kSubstringsInResultTypeNames,
                                                                            SubstringsInResultType::kString};

class SubstringsIn
{
public:
    // `search` is taken as it is (tokens already expanded). An empty search, or a regular
    // expression that does not compile, finds nothing.
    SubstringsIn(QString text, QString search, SubstringsInSearchKind kind,
                 SubstringsInResultType resultType);

    // nullopt at the end.
    std::optional<QString> nextObject();
    // The result for one range of the text.
    QString resultForRange(QVRange range) const;

private:
    // The next match at or after the position; not found when there is none.
    QVRange Search() const;

    QString mText;
    QString mSearch;
    qsizetype mPosition = 0;
    SubstringsInSearchKind mKind;
    SubstringsInResultType mResultType;
};

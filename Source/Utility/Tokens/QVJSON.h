// JSON access for macros: the text of a variable treated as JSON, read and changed at a path
// ("Person.name", "List[COUNT]", "Map{%Variable%Key%}"), variables and persistent dictionaries
// turned into one JSON object and back, and the members of an object or array listed for a
// loop. Every result is text in one of four output formats. Values are nlohmann::json (object
// keys kept sorted, booleans distinct from numbers, fragments accepted at top level).
//
// Nothing here keeps state; the variable store and the dictionaries serialise their own access.
// Text nested deeper than kMaxNesting arrays and objects is refused before it is parsed, and a
// change that would nest deeper is refused too, so no JSON text of ours ever needs a deep stack.
#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "Platform/QVResult.h"
#include "Utility/Tokens/TokenText.h"
#include "XCAF/XPlistFields.h"

class VariableInstanceInformation;

class QVJSON
{
public:
    // Bit 0 is Strict (scalars are written as JSON, input text is parsed as JSON), bit 1 Pretty.
    enum OutputFormat : int32_t
    {
        kCompact = 0,
        kCompactStrict = 1,
        kPretty = 2,
        kPrettyStrict = 3,
    };
    static constexpr int32_t kStrictBit = 1;
    static constexpr int32_t kPrettyBit = 2;

    // What each item of a JSON collection is.
    enum JSONCollectionResultType : int32_t
    {
        kKey = 0,        // the member's key, or the element's 1-based position, as plain text
        kStrictKey = 1,  // the same as JSON
        kJSON = 2,       // {"key":…,"value":…} compact
        kPrettyJSON = 3, // the same pretty-printed
    };

    static constexpr int kMaxNesting = 512;

    // MARK: Paths

    // The value at `path` (a variable name, then steps) by the display rule; "" when nothing is
    // there. `calculationVariables` is the calculation context of bracket steps, to which
    // "COUNT" (the element count, read by the calculation function COUNT) is added; it is
    // copied, never changed.
    static QString Value(const QString& path, ConcealPasswords conceal,
                         const QVariantMap* calculationVariables, OutputFormat format);
    // Walks `path` (steps only, after optional whitespace) inside an already parsed value.
    static std::optional<nlohmann::json> ValueObjectFromObject(const nlohmann::json& object,
                                                               const QString& path,
                                                               const QVariantMap* calculationVariables);
    // Sets, or with the value "%Delete%" deletes, the value at `path`, creating the levels in
    // between, and writes the variable back. False, with the variable untouched, when the path
    // or the value is refused (deleting an array element past the end included). `done` is
    // told whether the variable store then stored the write.
    static bool SetValue(const QString& path, const VariableInstanceInformation& scope, OutputFormat format,
                         const std::optional<QString>& value, const QString& writer,
                         std::function<void(bool stored)> done = {});

    // MARK: Variables and dictionaries

    // An object of the variables of the current scope whose names begin with `prefix`
    // (case-sensitive), keyed by the rest of the name; "{}" for an empty prefix.
    static QString FromVariables(ConcealPasswords conceal, const QString& prefix, OutputFormat format);
    // An object of a persistent dictionary's keys and values; "{}" for an invalid name.
    static QString FromDictionary(const QString& dictionary, OutputFormat format);
    // The name of an output format as the editor shows it.
    static QString DisplayStringForOutputFormat(OutputFormat format);
    // Writes the members (or elements, as prefix + position) of a JSON object or array to
    // variables; names that are no variable names are skipped. False when the text is no object
    // or array, or when every name was skipped.
    static bool ToVariables(const QString& json, const VariableInstanceInformation& scope,
                            const QString& prefix, bool clearFirst, OutputFormat format,
                            const QString& writer);
    static bool ToDictionary(const QString& json, const QString& dictionary, bool clearFirst,
                             OutputFormat format);

    // The items of a JSON object (keys in case-insensitive order) or array; empty for anything
    // else.
    static QStringList Collection(const QString& json, JSONCollectionResultType type);

    // MARK: Values and text

    // Text → value: null text gives nothing; Strict formats and texts that look like an array or
    // object are parsed (fragments allowed; a failed parse gives the text as a string); any
    // other text is a string.
    static std::optional<nlohmann::json> GetStringAsJSONObject(const std::optional<QString>& text,
                                                               OutputFormat format);
    // Value → text: nothing gives ""; Strict formats and containers go through the writer; a
    // string gives its characters, null "null", booleans "true"/"false", numbers their decimal
    // form.
    static QString GetJSONObjectAsString(const std::optional<nlohmann::json>& value, OutputFormat format);

    // Output formats in a property list: Compact is not written; anything unknown reads as
    // Compact.
    static void SaveOutputFormatToDictionary(QVariantMap& dictionary, const QString& key,
                                             OutputFormat format);
    static OutputFormat GetOutputFormatFromDictionary(const QVariantMap& dictionary, const QString& key);
};

inline constexpr PlistEnumName<QVJSON::OutputFormat> kQVJSONOutputFormatTypeNameList[] = {
    {QVJSON::kCompact, "Compact"},
    {QVJSON::kCompactStrict, "CompactStrict"},
    {QVJSON::kPretty, "Pretty"},
    {QVJSON::kPrettyStrict, "PrettyStrict"},
};
inline constexpr PlistEnum<QVJSON::OutputFormat> kQVJSONOutputFormatTypeNames{kQVJSONOutputFormatTypeNameList,
                                                                              QVJSON::kCompact};

namespace qvr
{
// The writer: containers serialised with sorted keys, pretty-printed with the Pretty bit; any
// other value as its own compact JSON text (never pretty-printed); "{}" for a value JSON cannot
// express (a non-finite number, nesting deeper than QVJSON::kMaxNesting).
QString stringWithJSONObject(const nlohmann::json& value, QVJSON::OutputFormat format);
// The reader: one JSON value, a bare string, number, boolean or null included; nothing for text
// that does not parse or nests too deeply.
std::optional<nlohmann::json> JSONObject(const QString& text);
// The same with the reason for a refusal, for callers that report it.
QVResult<nlohmann::json> JSONObjectWithError(const QString& text);
} // namespace qvr

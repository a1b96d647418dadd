// The editor's object specifier evaluator. A script names objects with maps: {"container": the
// container's own specifier (absent: the application), "key": an element or property key, and
// at most one of "uniqueID", "name", "index" (0-based)}; a bare key (or "property") is the
// property of that name or, for an element key, every element. A list of specifiers is a list.
// A location is {"container", "key", "position": "beginning" | "end" | "before" | "after" |
// "replace"} with the reference element (its own specifier) under "element" for before, after
// and replace. Evaluation walks from the application through the objects' collections and
// properties, as QVASElement::objectSpecifier builds them. Failures set the error of the command
// being executed. Main thread only.
#pragma once

#include <optional>

#include <QString>
#include <QVariant>

#include "App/Scripting/QVASScriptingObject.h"

class QVASSpecifier
{
public:
    // The bounds of a payload, checked over a whole call before anything runs.
    static constexpr int kMaximumNesting = 32;
    static constexpr qsizetype kMaximumListItems = 100000;
    static constexpr qsizetype kMaximumTextLength = 16 * 1024 * 1024;

    // Whether a bus payload stays inside the bounds; when not, sets -2700 "cannot evaluate
    // descriptor".
    static bool CheckPayload(const QVariant& payload);

    // Whether `value` has the shape of a specifier (a map with a text "key").
    static bool IsSpecifier(const QVariant& value);
    // Evaluates one specifier; none after setting the error.
    static std::optional<QVASEvaluated> Evaluate(const QVariant& specifier);
    // The container a specifier's "container" names (null: the application); false after an error.
    static bool EvaluateContainer(const QVariantMap& specifier, QVASObjectPtr& container);

    struct Location
    {
        enum class Position
        {
            Beginning,
            End,
            Before,
            After,
            Replace,
        };
        QVASObjectPtr container; // null: the application
        QString key;
        Position position = Position::End;
        QVASObjectPtr element; // before, after, replace
        // Where in the container's collection the new objects go, 0 to its count; -1 when the
        // key names no collection.
        qint64 insertionIndex = -1;
        bool isReplacing() const { return position == Position::Replace; }
    };
    // A positional specifier; none after setting the error.
    static std::optional<Location> EvaluateLocation(const QVariant& location);

    // The object's specifier with "name" and "uniqueID" beside it, for replies; an index
    // specifier stays as it is.
    static QVariantMap ReplySpecifier(const QVASScriptingObject& object);
    static QVariant ReplyValue(const QVASEvaluated& evaluated);

    // The application object, the root of every specifier.
    static QVASObjectPtr Application();
};

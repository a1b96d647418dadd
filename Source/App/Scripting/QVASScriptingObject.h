// What the editor's scripting objects offer the specifier evaluator: their element collections
// and properties by key, insertion and removal, and the select and edit commands. Every object
// is a short-lived handle that keeps the UID of its model object and finds it again on each
// use (see QVASApplication). Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QVariant>

#include "MFramework/QVASElement.h"

class QVASScriptingObject;
using QVASObjectPtr = std::shared_ptr<QVASScriptingObject>;
using QVASObjectList = std::vector<QVASObjectPtr>;

// What a reference evaluated to: one object, or a list of them (an "every" reference, a list
// property).
struct QVASEvaluated
{
    QVASObjectList objects;
    bool isList = false;
};

class QVASScriptingObject : public QVASElement, public std::enable_shared_from_this<QVASScriptingObject>
{
public:
    using QVASElement::QVASElement;

    // The class name a Make call gives under "new" ("macroGroup", "smartGroup", "macro").
    virtual QString classKey() const = 0;

    // The collection under `key` (built on first use, then kept); none when this object has no
    // collection of that key.
    virtual std::optional<QVASObjectList> elements(const QString& key);
    // The first element of the collection whose unique ID is `uid`; null for an empty ID.
    virtual QVASObjectPtr valueWithUniqueID(const QString& key, const QString& uid);
    // A property holding objects; none when the key names no such property.
    virtual std::optional<QVASEvaluated> objectProperty(const QString& key);
    // A property holding a value (text, boolean, number, date as seconds since 2001, list of
    // texts); none when the key names no such property.
    virtual std::optional<QVariant> valueForProperty(const QString& key);
    // False when the key names no writable property; a refused value sets the script error.
    virtual bool setValueForProperty(const QString& key, const QVariant& value);
    // A new element at the collection's own place; false (no error set) when there is no such
    // collection; a refusal sets the script error.
    virtual bool insertElement(const QString& key, const QVASObjectPtr& object);
    // The same at `index` of the collection (-1: its end), for collections kept in the model's
    // order; others take the object at their own place.
    virtual bool insertElementAtIndex(const QString& key, const QVASObjectPtr& object, qint64 index);
    // Removes the element at `index` of the array last built; false when there is no such
    // collection.
    virtual bool removeElementAtIndex(const QString& key, qint64 index);

    virtual void handleSelectCommand(const QVariant& directParameter);
    virtual void handleEditScriptCommand();

    // Sets -2700 "cannot evaluate descriptor" (a value of the wrong type or shape) on the command
    // being executed; returns true, as a setter that took the key does.
    static bool ReportCannotEvaluate();

protected:
    QVASObjectPtr self() { return shared_from_this(); }
    // A date property: the model's when attached, else the object's own field, which the first
    // read fills with the current date (so a detached object answers the same date twice).
    static QVariant DetachedDate(std::optional<double>& field, const std::optional<double>& model);
    // Whether a script's value is a number (dates and periods arrive as seconds, whole or not).
    static bool IsNumber(const QVariant& value);
};

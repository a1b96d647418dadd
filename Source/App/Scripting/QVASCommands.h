// The generic move and duplicate commands of the scripting interface, the protocols of the
// objects that answer them, and the evaluation of a command's receivers. The command hands the
// evaluated receivers and the destination (the "ToLocation" argument) to the first receiver,
// whose class does the work for all of them. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QVariant>

#include "App/Scripting/QVASScriptingObject.h"
#include "App/Scripting/QVASSpecifier.h"

class HActionList;
class QVASAction;

// An object that holds an action list (a macro, an action with nested lists, a case).
class ActionHolder
{
public:
    virtual ~ActionHolder() = default;
    // Empty when the model object is gone.
    virtual std::shared_ptr<HActionList> getActionList() = 0;
    // Finds the same holder again from UIDs (the cached objects do not outlive a commit); it
    // gives null when the holder is gone.
    using Builder = std::function<QVASObjectPtr()>;
    virtual Builder getBuilder() = 0;
    // An action object of this holder was given new XML: its action is replaced by one made
    // from it.
    virtual void actionChangedToXML(QVASAction& action) = 0;
};

class QVASMoveProtocol
{
public:
    virtual ~QVASMoveProtocol() = default;
    // The moved objects' specifiers.
    virtual QVariant handleMove(const QVASObjectList& receivers, const QVASSpecifier::Location& location) = 0;
};

class QVASDuplicateProtocol
{
public:
    virtual ~QVASDuplicateProtocol() = default;
    // The new objects' specifiers; `location` is none when the script gave no destination.
    virtual QVariant handleDuplicate(const QVASObjectList& receivers,
                                     const std::optional<QVASSpecifier::Location>& location) = 0;
};

namespace qvr
{
// The receivers of the command being executed (its direct parameter: one reference or a list)
// as a non-empty list of objects of one class that all answer `Protocol`; none after setting
// the error.
enum class QVASProtocol
{
    Move,
    Duplicate,
};
std::optional<QVASObjectList> qvr_evaluatedReceiversArrayConformingTo(QVASProtocol protocol);
} // namespace qvr

class QVASMoveCommand
{
public:
    static QVariant performDefaultImplementation();
};

class QVASDuplicateCommand
{
public:
    static QVariant performDefaultImplementation();
};

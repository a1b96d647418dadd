// Stand-in: only the changes the editor's shell commits so far (an object's enabled flag).
// What one committed change touched, so that every editor window refreshes just that.
#pragma once

#include <QString>

struct MacrosWindowChange
{
    enum class Kind
    {
        Flag, // an object's enabled flag
    };
    Kind kind = Kind::Flag;
    QString uid;

    static MacrosWindowChange Flag(const QString& uid) { return {Kind::Flag, uid}; }
};

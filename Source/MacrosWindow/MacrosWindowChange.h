// Stand-in: only the changes the editor's shell commits so far (an object's enabled flag, an
// import).
// What one committed change touched, so that every editor window refreshes just that.
#pragma once

#include <QString>

struct MacrosWindowChange
{
    enum class Kind
    {
        Flag,   // an object's enabled flag
        Import, // macros, groups and smart groups came in
    };
    Kind kind = Kind::Flag;
    QString uid;

    static MacrosWindowChange Flag(const QString& uid) { return {Kind::Flag, uid}; }
    static MacrosWindowChange Import() { return {Kind::Import, QString()}; }
};

// The engine tests' macro file: the fixture as the editor saves it.
#pragma once

#include <QProcess>
#include <QString>
#include <QVariant>

#include "EnginePreferences.h"
#include "Macros/MMacroPreferenceFile.h"
#include "StartEngine.h"
#include "TestSupport.h"
#include "XCAF/XPropertyList.h"

namespace TestSupport
{
inline const QString kSayHelloUID = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A1");
inline const QString kSwitchedOffUID = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000A4");
inline const QString kRestingUID = QStringLiteral("6C2B7C1E-0000-4000-8000-0000000000B1");

// The fixture's macros, saved as `saveUUID`, with "Say Hello" renamed to `sayHelloName`, plus
// a disabled group holding one macro.
inline QVariant EngineMacroFileRoot(const QString& saveUUID, const QString& sayHelloName = QStringLiteral("Say Hello"))
{
    QVariantMap root = *PlistDictionary(*PlistReadFile(TestSupport::Fixture(QStringLiteral("Engine/EngineMacros.plist"))));
    root.insert(QStringLiteral("PreferenceSaveUUID"), saveUUID);
    QVariantList groups = root.value(QStringLiteral("MacroGroups")).toList();
    QVariantMap first = groups[0].toMap();
    QVariantList macros = first.value(QStringLiteral("Macros")).toList();
    QVariantMap sayHello = macros[0].toMap();
    sayHello.insert(QStringLiteral("Name"), sayHelloName);
    macros[0] = sayHello;
    first.insert(QStringLiteral("Macros"), macros);
    groups[0] = first;
    groups.append(QVariantMap{
        {QStringLiteral("Name"), QStringLiteral("Resting")},
        {QStringLiteral("UID"), QStringLiteral("6C2B7C1E-0000-4000-8000-000000000003")},
        {QStringLiteral("IsActive"), false},
        {QStringLiteral("Macros"),
         QVariantList{QVariantMap{{QStringLiteral("Name"), QStringLiteral("Resting Macro")},
                                  {QStringLiteral("UID"), kRestingUID},
                                  {QStringLiteral("Actions"), QVariantList()},
                                  {QStringLiteral("Triggers"), QVariantList()}}}},
    });
    root.insert(QStringLiteral("MacroGroups"), groups);
    return root;
}

// Writes it where the engine reads its macro file.
inline bool SaveEngineMacroFile(const QString& saveUUID, const QString& sayHelloName = QStringLiteral("Say Hello"))
{
    return PlistWriteFile(EngineMacroFileRoot(saveUUID, sayHelloName), MMacroPreferenceFile::MacroFilePath())
        .ok();
}
// Starts the engine on the simulated desktop with `file` as its macro file, logging each macro
// it runs, and has it open `url`; false when the file cannot be put in place.
inline bool StartEngineOnFixture(QProcess& engine, const TestMacroFile& file, const QString& url)
{
    if (!PrepareEngineStart(file))
        return false;
    engine.setProcessEnvironment(EngineStartEnvironment());
    engine.start(TestSupport::EngineProgram(),
                 {QStringLiteral("--desktop=simulated"), QStringLiteral("--open-url"), url});
    return true;
}

// The same with the fixture file `fixture` under Tests/Fixtures.
inline bool StartEngineOnFixture(QProcess& engine, const QString& fixture, const QString& url)
{
    return StartEngineOnFixture(engine, TestMacroFile{.fixture = fixture}, url);
}
} // namespace TestSupport

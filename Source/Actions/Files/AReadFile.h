// Read File: a file's contents into a variable (as text, its encoding found from a byte-order
// mark or else required to be UTF-8) or onto a clipboard (as an image or styled text).
#pragma once

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QString>

#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/ClipboardReference.h"
#include "Actions/Sources/VariableContainer.h"
#include "Platform/QVResult.h"
#include "XCAF/XPlistFields.h"

enum ReadFileDestinationType : int32_t
{
    kReadFileDestinationClipboard = 0,
    kReadFileDestinationTriggerClipboard = 1,
    kReadFileDestinationNamedClipboard = 2,
    kReadFileDestinationVariable = 3,
};
inline constexpr const char* kReadFileDestinationTypeNames[] = {"Clipboard", "TriggerClipboard",
                                                                "NamedClipboard", "Variable"};
inline constexpr PlistEnum<ReadFileDestinationType> kReadFileDestinationTypes{kReadFileDestinationTypeNames,
                                                                              kReadFileDestinationClipboard};

class AReadFile : public HActionOf<AReadFile, HActionType::ReadFile>
{
public:
    AReadFile() { TakeFieldDefaults(); }

    float DoAction() override;
    QString InternalGetActionDescriptionString() const override;
    QStringList GetAddActionByNameExtraSearchString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;

    virtual void SetVariable(const QString& name) { mVariable = name; }
    virtual QString GetVariable() const { return mVariable.GetName(); }

    // Choosing a named clipboard looks its clipboard up again, as a new action's would be.
    void SetDestination(ReadFileDestinationType destination);
    ReadFileDestinationType GetDestination() const { return mDestination; }
    void SetSource(const QString& source) { mSource = source; }
    QString GetSource() const { return mSource; }
    const ClipboardReference& GetClipboardReference() const { return mClipboard; }
    // The named clipboard's UID, empty without one; the pane's choice of another.
    QString GetClipboardUID() const { return mClipboard.GetClipboardUID(); }
    void SetClipboardUID(const QString& uid) { mClipboard.SetClipboardUID(uid); }
    void UpdateToDefaultValues(bool forNewAction) override;

private:
    friend HActionOf;
    static const PlistFields<AReadFile>& Fields();
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void LoadOtherKeys(const QVariantMap& dictionary);
    void CopyOtherMembers(const AReadFile& from);

    ReadFileDestinationType mDestination{};
    ClipboardReference mClipboard;
    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mSource;
};

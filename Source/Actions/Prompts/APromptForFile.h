// Prompt for File: shows an open panel (a file, files, a folder, folders) or a save panel (a new
// path, optionally made as a folder) and stores the chosen path, or several paths each followed
// by a line feed, in a variable. Cancelling fails the action.
#pragma once

#include <QString>

#include "Actions/Executor/HEngineWindows.h"
#include "Actions/Framework/ActionObjectContainer.h"
#include "Actions/Framework/HActionOf.h"
#include "Actions/Sources/VariableContainer.h"
#include "XCAF/XPlistFields.h"

class APromptForFile : public HActionOf<APromptForFile, HActionType::PromptForFile>
{
public:
    APromptForFile() { TakeFieldDefaults(); }

    float DoAction() override;
    bool IsActionCompleted() override;
    void ActionAborted() override;

    QString InternalGetActionDescriptionString() const override;
    void AddMatchStrings(StringSearchee& searchee) const override;
    void UpdateToDefaultValues(bool forNewAction) override;
    QStringList GetAddActionByNameExtraSearchString() const override;

    // The variable name with its tokens expanded.
    QString GetVariable() const;
    void SetVariableText(const QString& text) { mVariable = text; }
    QString GetVariableText() const { return mVariable.GetName(); }

    PromptForFileType GetFileType() const { return mFileType; }
    void SetFileType(PromptForFileType type) { mFileType = type; }
    const QString& GetParameter() const { return mParameter; }
    void SetParameter(const QString& parameter) { mParameter = parameter; }
    const QString& GetWindowTitle() const { return mWindowTitle; }
    void SetWindowTitle(const QString& title) { mWindowTitle = title; }
    const QString& GetLocation() const { return mLocation; }
    void SetLocation(const QString& location) { mLocation = location; }

private:
    friend HActionOf;
    static const PlistFields<APromptForFile>& Fields();
    void LoadOtherKeys(const QVariantMap& dictionary);
    void SaveOtherKeys(QVariantMap& dictionary) const;
    void CopyOtherMembers(const APromptForFile& from) { mVariable = from.mVariable; }
    void DropPanel();

    PromptForFileType mFileType{};
    VariableContainer mVariable{QStringLiteral("VarName")};
    QString mParameter;
    QString mWindowTitle;
    QString mLocation;
    QString mResolvedVariable;
    ActionObjectContainer mContainer;
    HPromptForFileController* mPanel = nullptr;
};

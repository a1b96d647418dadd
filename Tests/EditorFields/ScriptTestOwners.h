// Owners of the script sub-editors that keep the values in plain members, for the tests and
// screens of those sub-editors.
#pragma once

#include <QStringList>

#include "Actions/Executor/DisplayResults.h"
#include "EditorFields/Scripts/ScriptResultController.h"
#include "EditorFields/Scripts/ScriptSourceController.h"

namespace ScriptTestOwners
{
class SourceOwner : public ScriptSourceProtocol
{
public:
    bool isText = true;
    bool javaScript = false;
    bool appleScript = true;
    bool canStyle = true;
    QString path;
    QString text;
    int32_t modern = 0;
    QStringList included;
    QStringList textsStored;

    bool scriptSourceControllerIsText(ScriptSourceController*) override { return isText; }
    bool scriptSourceControllerIsJavaScript(ScriptSourceController*) override { return javaScript; }
    bool scriptSourceControllerIsAppleScript(ScriptSourceController*) override { return appleScript; }
    QString scriptSourceControllerPath(ScriptSourceController*) override { return path; }
    void scriptSourceControllerSetPath(ScriptSourceController*, const QString& p) override { path = p; }
    bool scriptSourceControllerShouldShowFilename(ScriptSourceController*, const QString&) override { return true; }
    QString scriptSourceControllerScriptText(ScriptSourceController*) override { return text; }
    void scriptSourceControllerSetScriptText(ScriptSourceController*, const QString& t) override
    {
        text = t;
        textsStored.append(t);
    }
    int32_t fontType = 0;
    int32_t scriptSourceControllerScriptFontType(ScriptSourceController*) override { return fontType; }
    bool scriptSourceControllerCanStyleText(ScriptSourceController*) override { return canStyle; }
    bool scriptSourceControllerCanUseModernSyntax(ScriptSourceController*) override { return javaScript; }
    int32_t scriptSourceControllerUseModernSyntax(ScriptSourceController*) override { return modern; }
    void scriptSourceControllerSetUseModernSyntax(ScriptSourceController*, int32_t m) override { modern = m; }
    QStringList scriptSourceControllerIncludedVariables(ScriptSourceController*) override { return included; }
    void scriptSourceControllerSetIncludedVariables(ScriptSourceController*, const QStringList& v) override
    {
        included = v;
    }
};

class ResultOwner : public ScriptResultProtocol
{
public:
    int32_t kind = kDisplayResultsVariable;
    QString variable = "Result";
    QString clipboard = "SystemClipboard";
    QString path = "~/out.txt";
    QList<int32_t> allowed = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    int clipboardsChanged = 0;

    void scriptResultControllerNamedClipboardsChanged(ScriptResultController*) override { ++clipboardsChanged; }
    bool scriptResultControllerAllowableResultsKind(ScriptResultController*, int32_t k) override
    {
        return allowed.contains(k);
    }
    int32_t scriptResultControllerResultsKind(ScriptResultController*) override { return kind; }
    void scriptResultControllerSetResultsKind(ScriptResultController*, int32_t k) override { kind = k; }
    QString scriptResultControllerVariable(ScriptResultController*) override { return variable; }
    void scriptResultControllerSetVariable(ScriptResultController*, const QString& v) override { variable = v; }
    QString scriptResultControllerGenericClipboard(ScriptResultController*) override { return clipboard; }
    void scriptResultControllerSetGenericClipboard(ScriptResultController*, const QString& uid) override
    {
        clipboard = uid;
    }
    QString scriptResultControllerSaveToPath(ScriptResultController*) override { return path; }
    void scriptResultControllerSetSaveToPath(ScriptResultController*, const QString& p) override { path = p; }
};
} // namespace ScriptTestOwners

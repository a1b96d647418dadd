#include "MacrosWindow/ScriptTriggerViewController.h"

#include <QCoreApplication>

#include "Descriptions/Template/TemplateEngine.h"
#include "EditorFields/HeightResizingTextField.h"
#include "HIFramework/QVPopUpButton.h"
#include "HIFramework/QVView.h"
#include "HIFramework/RyViewAnimation.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"

namespace
{
const char* const kScriptTexts[ScriptTriggerViewController::kScriptCount] = {
    R"QV(
Name: "{{ name }}"
UID: "{{ uid }}"
Parameter: "{{ parameter }}"
)QV",
    R"QV(
-- ignoring application responses
tell application "Quavrel Engine"
	do script "{{ uid }}"
{% if name %}	-- or: do script "{{ name }}"
{% /if %}{% if parameter %}	-- or: do script "{{ uid }}" with parameter "{{ parameter }}"
{% /if %}end tell
-- end ignoring
)QV",
    R"QV(
var app = Application('Quavrel Engine')
app.doScript("{{ uid }}");
{% if name %}// or: app.doScript("{{ name }}");
{% /if %}{% if parameter %}	// or: app.doScript("{{ uid }}", { withParameter: "{{ parameter }}" });
{% /if %}
)QV",
    R"QV(
system( 'osascript', '-e', <<EOM );
tell application "Quavrel Engine"
	do script "{{ uid }}"
{% if name %}	-- or: do script "{{ name }}"
{% /if %}{% if parameter %}	-- or: do script "{{ uid }}" with parameter "{{ parameter }}"
{% /if %}end tell
EOM
)QV",
    R"QV(
import os
os.system("""osascript -e 'tell application "Quavrel Engine" to do script "{{ uid }}"'""")
{% if name %}# or: os.system("""osascript -e 'tell application "Quavrel Engine" to do script "{{ name }}"'""")
{% /if %}{% if parameter %}# or: os.system("""osascript -e 'tell application "Quavrel Engine" to do script "{{ uid }}" with parameter "{{ parameter }}"'""")
{% /if %}
)QV",
    R"QV(
system('osascript -e \'tell application "Quavrel Engine" to do script "{{ uid }}"\'')
{% if name %}# or: system('osascript -e \'tell application "Quavrel Engine" to do script "{{ name }}"\'')
{% /if %}{% if parameter %}# or: system('osascript -e \'tell application "Quavrel Engine" to do script "{{ uid }}" with parameter "{{ parameter }}"\'')
{% /if %}
)QV",
    R"QV(
osascript -e 'tell application "Quavrel Engine" to do script "{{ uid }}"'
{% if name %}# or: osascript -e 'tell application "Quavrel Engine" to do script "{{ name }}"'
{% /if %}{% if parameter %}# or: osascript -e 'tell application "Quavrel Engine" to do script "{{ uid }}" with parameter "{{ parameter }}"'
{% /if %}
)QV",
    R"QV(
import Foundation
NSAppleScript(source:"tell application \"Quavrel Engine\" to do script \"{{ uid }}\"")!.executeAndReturnError(none)
{% if name %}// or: NSAppleScript(source:"tell application \"Quavrel Engine\" to do script \"{{ name }}\"")!.executeAndReturnError(none)
{% /if %}{% if parameter %}// or: NSAppleScript(source:"tell application \"Quavrel Engine\" to do script \"{{ uid }}\" with parameter \"{{ parameter }}\"")!.executeAndReturnError(none)
{% /if %}
)QV",
    // The alias line names this installation's program; see ScriptTemplate.
    R"QV(
alias quavrel='%1'
{% if name %}quavrel "{{ name }}"
{% /if %}quavrel {{ uid }}
{% if parameter %}{% if name %}quavrel "{{ name }}" --parameter "{{ parameter }}"
{% /if %}quavrel {{ uid }} --parameter "{{ parameter }}"
{% /if %}
)QV",
    R"QV(
{% if name %}qvtrigger://macro={{ name | urlencode }}
{% /if %}qvtrigger://macro={{ uid | urlencode }}
{% if parameter %}{% if name %}qvtrigger://macro={{ name | urlencode }}&value={{ parameter | urlencode }}
{% /if %}qvtrigger://macro={{ uid | urlencode }}&value={{ parameter | urlencode }}
{% /if %}
)QV",
};
constexpr int kCommandLineItem = 8;

const char* const kScriptTitles[ScriptTriggerViewController::kScriptCount] = {
    "Show Macro Details", "AppleScript", "JavaScript for Automation", "Perl", "Python", "Ruby", "Shell Script",
    "Swift", "Command Line Tool", "URL"};
} // namespace

ScriptTriggerViewController::ScriptTriggerViewController(QVPopUpButton* menu, HeightResizingTextField* script,
                                                         QVView* textContainer)
    : i_menu(menu), i_script(script), i_textContainer(textContainer)
{
    if (i_menu)
    {
        i_menu->setItemTitles(ItemTitles());
        i_menu->setTarget(this);
        i_menu->setAction("doScriptSelection:");
    }
    if (i_script)
    {
        i_script->setEditable(false);
        i_script->setShouldAdjustFrameOnTextChange(false);
    }
    awakeFromNib();
}

void ScriptTriggerViewController::awakeFromNib()
{
    if (i_menu)
        i_menu->selectItemAtIndex(0);
}

QStringList ScriptTriggerViewController::ItemTitles()
{
    QStringList titles;
    for (const char* title : kScriptTitles)
        titles << QString::fromUtf8(title);
    return titles;
}

QString ScriptTriggerViewController::ScriptTemplate(int index)
{
    if (index < 0 || index >= kScriptCount)
        return QString();
    QString text = QString::fromUtf8(kScriptTexts[index]);
    if (index == kCommandLineItem)
    {
        // Programs are built side by side; a quote in the folder's name must not end the alias.
        QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/quavrel");
        program.replace(u'\'', QStringLiteral("'\\''"));
        text = text.arg(program);
    }
    return text;
}

QString ScriptTriggerViewController::Render(int index, const QString& name, const QString& uid, bool includeParameter)
{
    QVariantMap variables{{QStringLiteral("uid"), uid}};
    if (!name.isEmpty())
        variables.insert(QStringLiteral("name"), name);
    if (includeParameter)
        variables.insert(QStringLiteral("parameter"), QStringLiteral("Whatever"));
    return qvr::qvr_stringByTrimmingWhitespace(
        TemplateEngine::sharedDetailViewTemplateEngine().processTemplate(ScriptTemplate(index), variables));
}

int ScriptTriggerViewController::SelectedItem() const
{
    return i_menu ? std::max(0, i_menu->indexOfSelectedItem()) : 0;
}

void ScriptTriggerViewController::setMacroName(const QString& name, const QString& uid, bool includeParameter)
{
    if (uid.isEmpty())
        QVAssertFailed("uid");
    const bool sameRest = uid == i_macroUID && includeParameter == i_includeParameter;
    if (sameRest && (name == i_macroName || (name.isEmpty() && i_macroName.isEmpty())))
        return;
    i_macroName = name;
    i_macroUID = uid;
    i_includeParameter = includeParameter;
    adjustText();
    if (i_script)
        i_script->adjustFrameSize(false);
    if (i_textContainer)
        RyViewAnimation::setHiddenBySliding(SelectedItem() == 0, i_textContainer, false);
}

void ScriptTriggerViewController::adjustText()
{
    if (!i_script)
        return;
    ++mRenders;
    i_script->setStringValue(Render(SelectedItem(), i_macroName, i_macroUID, i_includeParameter));
}

void ScriptTriggerViewController::doScriptSelection(QObject*)
{
    if (!i_textContainer || !i_script)
        return;
    if (SelectedItem() == 0)
    {
        RyViewAnimation::setHiddenBySliding(true, i_textContainer, true);
        return;
    }
    const bool wasHidden = i_textContainer->isHidden();
    adjustText();
    if (!wasHidden)
    {
        i_script->setSelectedRange(QVRange{0, i_script->stringValue().size()});
        i_script->adjustFrameSize(true);
    }
    else
    {
        i_script->adjustFrameSize(false);
        RyViewAnimation::setHiddenBySliding(false, i_textContainer, i_script, true);
    }
}

void ScriptTriggerViewController::hideScript()
{
    if (i_textContainer)
        RyViewAnimation::setHiddenBySliding(true, i_textContainer, false);
}

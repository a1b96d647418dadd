#include "TriggerEditors/TStatusMenuTriggerEditor.h"

#include <QLabel>
#include <QRegularExpression>

#include "Defines/QVPreferences.h"
#include "HIFramework/QVLayoutLoader.h"
#include "Utility/Text/QVBasicStringExtension.h"
#include "XCAF/XErrorHandler.h"
#include "XCAF/XNotificationCenter.h"

namespace
{
const QString kShowStatusMenuChanged = QStringLiteral("QV_ShowStatusMenuChanged");
} // namespace

std::unique_ptr<TStatusMenuTriggerEditor> TStatusMenuTriggerEditor::New()
{
    auto pane = std::make_unique<TStatusMenuTriggerEditor>();
    return LoadLayout(QStringLiteral("TStatusMenuTrigger"), pane.get()) ? std::move(pane) : nullptr;
}

void TStatusMenuTriggerEditor::InstallClasses()
{
    QVLayoutLoader::RegisterOwnerClass(TStatusMenuTriggerEditor::staticMetaObject,
                                       [] { return new TStatusMenuTriggerEditor; });
}

void TStatusMenuTriggerEditor::SetupWithController(TriggerEditorRow* row)
{
    XNotificationCenter::RemoveCocoaObserver(this, kShowStatusMenuChanged);
    XNotificationCenter::AddCocoaObserver(
        this, [this](const XNotification&) { setStatusMenuTriggerText(); }, kShowStatusMenuChanged);
    i_controller = row;
}

QString TStatusMenuTriggerEditor::EmphasisedText(const QString& text)
{
    static const QRegularExpression run(QStringLiteral("[A-Z ]+[A-Z]"));
    const QRegularExpressionMatch match = run.match(text);
    if (!match.hasMatch())
        return text.toHtmlEscaped();
    const QString original = match.captured();
    const QString lowered = original.toLower();
    QVAssertText(lowered.size() == original.size(), "t.length == r.length");
    return text.left(match.capturedStart()).toHtmlEscaped() + u"<b>"_qs + lowered.toHtmlEscaped() + u"</b>"_qs +
           text.mid(match.capturedEnd()).toHtmlEscaped();
}

void TStatusMenuTriggerEditor::setStatusMenuTriggerText()
{
    if (!i_statusMenuTriggerText)
        return;
    // The first pane's layout text is the explanation for every later pane.
    static const QString layoutText = i_statusMenuTriggerText->stringValue();
    QLabel* label = i_statusMenuTriggerText->label();
    if (QVPreferences::Get(QVPreferences::kAlwayShowStatusItemID))
    {
        label->setTextFormat(Qt::PlainText);
        i_statusMenuTriggerText->setStringValue(layoutText);
        return;
    }
    label->setTextFormat(Qt::RichText);
    i_statusMenuTriggerText->setStringValue(EmphasisedText(qvr::localized(QStringLiteral("StatusMenuTriggerNoStatusMenu"))));
}

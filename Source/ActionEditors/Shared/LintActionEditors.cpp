#include "ActionEditors/Shared/LintActionEditors.h"

#include <memory>

#include <QRegularExpression>

#include "ActionEditors/ActionEditorRegistry.h"
#include "EditorKit/PaneLayoutCheck.h"
#include "HIFramework/QVLayoutLoader.h"
#include "HIFramework/QVView.h"
#include "XCAF/XErrorHandler.h"

namespace
{
void LintLog(LintActionEditors::Result& result, const QString& line)
{
    QVLog("always", "%@", line);
    result.lines << line;
}
} // namespace

const QStringList& LintActionEditors::SilenceList()
{
    static const QStringList silences;
    return silences;
}

LintActionEditors::Result LintActionEditors::Lint(const QStringList& silences)
{
    Result result;
    QSet<QString> used;
    static const QRegularExpression kActionLayout(QStringLiteral("^A[A-Z]"));
    // The action panes' layouts: named after their action classes, owned by a pane.
    for (const QString& name : QVLayoutLoader::LayoutNames())
        if (kActionLayout.match(name).hasMatch())
            if (const auto layout = QVLayoutLoader::Read(name); layout && ActionEditorRegistry::IsRegistered((*layout)->ownerClass))
                Test(name, silences, used, result);
    for (const QString& silence : silences)
        if (!used.contains(silence))
            LintLog(result, QStringLiteral("LintActionEditors: Excess silence: %1").arg(silence));
    LintLog(result, QStringLiteral("LintActionEditors found %1 errors").arg(result.errorCount));
    return result;
}

void LintActionEditors::Test(const QString& layoutName, const QStringList& silences, QSet<QString>& used,
                             Result& result)
{
    const QString fileName = layoutName + QStringLiteral(".json");
    const auto layout = QVLayoutLoader::Read(layoutName);
    std::unique_ptr<ActionEditorPane> pane;
    if (layout)
        pane = ActionEditorRegistry::Create((*layout)->ownerClass);
    if (!pane || !qvr::qvr_cachedNibNamed(layoutName, pane.get()) || !pane->actionDetailView())
    {
        // The check goes on with the next layout.
        ++result.errorCount;
        LintLog(result, QStringLiteral("%1: the pane could not be built").arg(fileName));
        return;
    }
    std::unique_ptr<QVView> detail(pane->actionDetailView());
    detail->resize(600, detail->height());
    PaneLayoutCheck::Check(detail.get(), [&](const PaneLayoutCheck::Departure& departure) {
        const QString frame = PaneLayoutCheck::FrameText(departure.frame);
        const QString key = QStringLiteral("%1:%2:%3:%4")
                                .arg(fileName, departure.message,
                                     QString::fromLatin1(departure.view->metaObject()->className()), frame);
        if (silences.contains(key))
        {
            used.insert(key);
            return;
        }
        LintLog(result, QStringLiteral("%1: %2 rect %3 - %4")
                            .arg(fileName, departure.message, frame, PaneLayoutCheck::Describe(departure.view)));
        LintLog(result, QStringLiteral("Silence with %1").arg(key));
        ++result.errorCount;
    });
}

// The developer check of the action panes' layouts: builds every action pane layout ("A…",
// owned by a registered pane) in turn and writes each departure from the pane conventions (PaneLayoutCheck) to the editor
// log, with the key that would silence it. Known departures are silenced by key,
// "<name>.json:<message>:<class>:<frame>"; a silence no layout produced is reported as excess.
// Runs at start-up when the Develop menu is shown, and from that menu. Changes nothing. Main
// thread only.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class LintActionEditors
{
public:
    struct Result
    {
        int errorCount = 0;
        // What was logged, in order.
        QStringList lines;
    };

    // The known departures of this editor's own layouts.
    static const QStringList& SilenceList();

    static Result Lint() { return Lint(SilenceList()); }
    static Result Lint(const QStringList& silences);
    // One layout, counted into `result`; `used` collects the silences it met.
    static void Test(const QString& layoutName, const QStringList& silences, QSet<QString>& used, Result& result);
};

// The bare peer of the HTML prompt benchmarks: a minimal Qt Widgets program with a web view that on
// "show PATH" (a line on its standard input) loads the file into a new view and, once the page has
// loaded, shows it 300 by 120, titled as the page, and activates it; "close" closes every view. On "roundtrip PATH
// LIBRARY" it loads the page in a page of its own with the script file LIBRARY injected at document
// creation, its prompt() answered at once in this process, runs the same GetVariable loop as the
// engine's benchmark and prints "roundtrip MEAN" (milliseconds per call). It prints "ready" once
// its input is watched. Never linked into anything of ours.
#include <cstdio>
#include <memory>
#include <vector>

#include <QFile>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "BarePipePeer.h"

namespace
{
const char kRoundTripScript[] =
    "(function () { var n = 200; var t = performance.now(); for (var i = 0; i < n; i++) "
    "Quavrel.GetVariable('Round Trip Probe'); return ((performance.now() - t) / n).toFixed(3); })()";

class AnsweringPage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString* result) override
    {
        *result = QStringLiteral("value");
        return true;
    }
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    std::vector<std::unique_ptr<QWebEngineView>> views;
    std::vector<std::unique_ptr<QWebEnginePage>> pages;
    return BarePipePeer::ServeLines(
        app,
        [&](const QByteArray& line)
        {
            if (line.startsWith("show "))
            {
                auto view = std::make_unique<QWebEngineView>();
                QWebEngineView* shown = view.get();
                QObject::connect(shown, &QWebEngineView::titleChanged, shown, &QWidget::setWindowTitle);
                QObject::connect(shown, &QWebEngineView::loadFinished, shown,
                                 [shown]
                                 {
                                     shown->resize(300, 120);
                                     shown->show();
                                     shown->activateWindow();
                                 });
                shown->load(QUrl::fromLocalFile(QString::fromUtf8(line.mid(5))));
                views.push_back(std::move(view));
            }
            else if (line.startsWith("roundtrip "))
            {
                const QList<QByteArray> words = line.mid(10).split(' ');
                QFile library(QString::fromUtf8(words.value(1)));
                QString source = QStringLiteral("document.qvvar = {};\n");
                if (library.open(QIODevice::ReadOnly))
                    source += QString::fromUtf8(library.readAll());
                auto page = std::make_unique<AnsweringPage>(QWebEngineProfile::defaultProfile());
                QWebEngineScript script;
                script.setSourceCode(source);
                script.setInjectionPoint(QWebEngineScript::DocumentCreation);
                script.setWorldId(QWebEngineScript::MainWorld);
                page->scripts().insert(script);
                AnsweringPage* loaded = page.get();
                QObject::connect(loaded, &QWebEnginePage::loadFinished, loaded,
                                 [loaded]
                                 {
                                     loaded->runJavaScript(QString::fromLatin1(kRoundTripScript),
                                                           [](const QVariant& mean)
                                                           {
                                                               std::printf("roundtrip %s\n",
                                                                           qPrintable(mean.toString()));
                                                               std::fflush(stdout);
                                                           });
                                 });
                loaded->load(QUrl::fromLocalFile(QString::fromUtf8(words.value(0))));
                pages.push_back(std::move(page));
            }
            else if (line == "close")
                views.clear();
        });
}

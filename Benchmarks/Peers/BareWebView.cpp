// The bare peer of the HTML prompt benchmark: a minimal Qt Widgets program with a web view that on
// "show PATH" (a line on its standard input) loads the file into a new view and, once the page has
// loaded, shows it 300 by 120 and activates it; "close" closes every view. It prints "ready" once
// its input is watched. Never linked into anything of ours.
#include <memory>
#include <vector>

#include <QUrl>
#include <QWebEngineView>

#include "BarePipePeer.h"

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    std::vector<std::unique_ptr<QWebEngineView>> views;
    return BarePipePeer::ServeLines(app,
                                    [&](const QByteArray& line)
                                    {
                                        if (line.startsWith("show "))
                                        {
                                            auto view = std::make_unique<QWebEngineView>();
                                            QWebEngineView* shown = view.get();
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
                                        else if (line == "close")
                                            views.clear();
                                    });
}

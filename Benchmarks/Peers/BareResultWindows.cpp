// The bare peer of the result-window benchmark: a minimal Qt Widgets program, started before the
// measurement, that on "show text WIDTH HEIGHT" maps a window of that size titled
// "Quavrel - Results" holding a QTextEdit with the benchmark's styled text set as HTML, and on
// "show large WIDTH HEIGHT POINTS" a frameless window above the others titled "Quavrel" holding
// a QLabel with the large text at that size; "close" closes it. It prints "ready" once its input
// is watched. Never linked into anything of ours.
#include <memory>

#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "BarePipePeer.h"
#include "ResultWindowTexts.h"

int main(int argc, char** argv)
{
    return BarePipePeer::Run(argc, argv,
                             [](const QByteArray& arguments) -> std::unique_ptr<QWidget>
                             {
                                 const QList<QByteArray> words = arguments.split(' ');
                                 if (words.size() < 3)
                                     return nullptr;
                                 const QSize size(words[1].toInt(), words[2].toInt());
                                 auto window = std::make_unique<QWidget>();
                                 auto* layout = new QVBoxLayout(window.get());
                                 layout->setContentsMargins(0, 0, 0, 0);
                                 if (words[0] == "text")
                                 {
                                     window->setWindowTitle(QStringLiteral("Quavrel - Results"));
                                     auto* edit = new QTextEdit(window.get());
                                     edit->setHtml(ResultWindowTexts::StyledHTML());
                                     layout->addWidget(edit);
                                 }
                                 else if (words[0] == "large" && words.size() == 4)
                                 {
                                     window->setWindowTitle(QStringLiteral("Quavrel"));
                                     window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint |
                                                            Qt::WindowStaysOnTopHint |
                                                            Qt::WindowDoesNotAcceptFocus);
                                     window->setAttribute(Qt::WA_ShowWithoutActivating);
                                     auto* label = new QLabel(ResultWindowTexts::LargeText(), window.get());
                                     QFont font = label->font();
                                     font.setPointSizeF(words[3].toDouble());
                                     label->setFont(font);
                                     label->setAlignment(Qt::AlignCenter);
                                     layout->addWidget(label);
                                 }
                                 else
                                     return nullptr;
                                 window->resize(size);
                                 window->show();
                                 return window;
                             });
}

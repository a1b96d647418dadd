// The bare peer of the Preferences window benchmark: a minimal Qt Widgets program, started before
// the measurement, that on "show" (a line on its standard input) maps a new QDialog titled
// "Preferences: General" holding a QToolBar of seven actions above a page of 15 check boxes, and
// on "close" closes it again. It prints "ready" once its input is watched. Never linked into
// anything of ours.
#include <memory>

#include <QCheckBox>
#include <QDialog>
#include <QToolBar>
#include <QVBoxLayout>

#include "BarePipePeer.h"

int main(int argc, char** argv)
{
    return BarePipePeer::Run(argc, argv,
                             [](const QByteArray&) -> std::unique_ptr<QWidget>
                             {
                                 auto dialog = std::make_unique<QDialog>();
                                 dialog->setWindowTitle(QStringLiteral("Preferences: General"));
                                 auto* layout = new QVBoxLayout(dialog.get());
                                 auto* bar = new QToolBar;
                                 for (const char* label : {"General", "Clipboards", "Variables", "Excluded", "Palettes",
                                                           "Web Server", "Security"})
                                     bar->addAction(QString::fromLatin1(label))->setCheckable(true);
                                 layout->addWidget(bar);
                                 for (int i = 1; i <= 15; ++i)
                                     layout->addWidget(new QCheckBox(QStringLiteral("Setting %1").arg(i)));
                                 dialog->show();
                                 return dialog;
                             });
}

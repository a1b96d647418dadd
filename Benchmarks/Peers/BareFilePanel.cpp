// The bare peer of the file panel benchmark: a minimal Qt Widgets program, started before the
// measurement, that on "show FOLDER" (a line on its standard input) opens Qt's own file dialog
// titled "Pick the inputs" for several files in that folder and activates it, and on "close"
// closes it again. It prints "ready" once its input is watched. Never linked into anything of
// ours.
#include <memory>

#include <QFileDialog>

#include "BarePipePeer.h"

int main(int argc, char** argv)
{
    return BarePipePeer::Run(argc, argv,
                             [](const QByteArray& folder)
                             {
                                 auto panel = std::make_unique<QFileDialog>();
                                 panel->setOption(QFileDialog::DontUseNativeDialog, true);
                                 panel->setFileMode(QFileDialog::ExistingFiles);
                                 panel->setWindowTitle(QStringLiteral("Pick the inputs"));
                                 panel->setDirectory(QString::fromLocal8Bit(folder));
                                 panel->open();
                                 return std::unique_ptr<QWidget>(std::move(panel));
                             });
}

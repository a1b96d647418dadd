// A program of another toolkit process that drags local files: a window whose whole face is a
// drag source for the files named on the command line, all in one drag (or, with --mime=TYPE, for the bytes of the
// file as data of that MIME type). It tells its driver where it is and how
// each drag ended, one line each, so a test can press on it and move the pointer from outside.
#include <cstdio>

#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace
{
class FileDragSourceWindow : public QWidget
{
public:
    FileDragSourceWindow(const QStringList& files, const QString& mimeType) : mFiles(files), mMimeType(mimeType)
    {
        setWindowTitle(QStringLiteral("qv-drag-source"));
        resize(160, 120);
    }

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        mShown = true;
    }
    void paintEvent(QPaintEvent*) override
    {
        // The first paint comes once the window is on the screen, where the driver may press.
        if (!mShown || mReported)
            return;
        mReported = true;
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        std::printf("drag source at %d %d %d %d\n", origin.x(), origin.y(), width(), height());
        std::fflush(stdout);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        if (mMimeType.isEmpty())
        {
            QList<QUrl> urls;
            for (const QString& file : mFiles)
                urls.append(QUrl::fromLocalFile(file));
            data->setUrls(urls);
        }
        else
        {
            QFile file(mFiles.first());
            if (file.open(QIODevice::ReadOnly))
                data->setData(mMimeType, file.read(64 * 1024));
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        std::printf("drag started\n");
        std::fflush(stdout);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::LinkAction | Qt::MoveAction);
        std::printf("drag ended %d\n", int(action));
        std::fflush(stdout);
    }

private:
    QStringList mFiles;
    QString mMimeType;
    bool mShown = false;
    bool mReported = false;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QStringList arguments = application.arguments();
    QString mimeType;
    if (arguments.size() == 3 && arguments.at(1).startsWith(QLatin1String("--mime=")))
        mimeType = arguments.takeAt(1).section(u'=', 1);
    arguments.removeFirst();
    if (arguments.isEmpty() || (!mimeType.isEmpty() && arguments.size() != 1))
    {
        std::fprintf(stderr, "usage: qv-file-drag-source [--mime=TYPE FILE | FILE...]\n");
        return 2;
    }
    FileDragSourceWindow window(arguments, mimeType);
    // Away from the top left, where the window manager puts the target's window.
    const QRect screen = application.primaryScreen()->geometry();
    window.move(screen.right() - 240, screen.top() + 40);
    window.show();
    return application.exec();
}

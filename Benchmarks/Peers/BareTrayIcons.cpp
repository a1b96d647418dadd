// The bare peer of the group status menus benchmark: a minimal Qt Widgets program with COUNT
// QSystemTrayIcons (its one argument) that, on a line on its standard input, sets each icon's
// tool tip to the line and its icon to the line drawn into a 22-pixel-high picture. It prints
// "ready" once its icons are shown and its input is watched. Never linked into anything of ours.
#include <memory>
#include <vector>

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "BarePipePeer.h"

namespace
{
QPixmap Titled(const QString& title)
{
    const QFontMetrics metrics(QApplication::font());
    QPixmap picture(metrics.horizontalAdvance(title) + 6, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.drawText(picture.rect(), Qt::AlignCenter, title);
    return picture;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 20;
    std::vector<std::unique_ptr<QSystemTrayIcon>> icons;
    for (int n = 0; n < count; ++n)
    {
        icons.push_back(std::make_unique<QSystemTrayIcon>(QIcon(Titled(QStringLiteral("Start")))));
        icons.back()->show();
    }
    return BarePipePeer::ServeLines(app, [&](const QByteArray& line) {
        const QString title = QString::fromUtf8(line);
        const QIcon icon(Titled(title));
        for (const std::unique_ptr<QSystemTrayIcon>& item : icons)
        {
            item->setIcon(icon);
            item->setToolTip(title);
        }
    });
}

// The bare peer of the palette benchmark: a plain QPainter program, a process of its own with
// default settings, that measures and draws the same 1,000 icon-and-text cells (a 16-point
// icon, a name and a trigger text per cell, ten columns) with drawImage and drawText onto an
// image. It draws once for every line read from its standard input and answers each with the
// time of that drawing in nanoseconds, so the benchmark can alternate it with its own drawing
// and both meet the same load.
//   BarePaletteCells
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    char platform[] = "-platform", offscreen[] = "offscreen";
    arguments.insert(arguments.begin() + 1, {platform, offscreen});
    int count = int(arguments.size());
    QGuiApplication app(count, arguments.data());

    constexpr int kCells = 1000, kColumns = 10, kSize = 16;
    QStringList titles, triggers;
    for (int i = 0; i < kCells; ++i)
    {
        titles << QStringLiteral("Macro number %1").arg(i);
        triggers << QStringLiteral("⌃⌥%1").arg(i % 100);
    }
    QImage icon(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    icon.fill(QColor(40, 110, 220));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(13 * 72.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchY());

    char request[64];
    while (std::fgets(request, sizeof request, stdin))
    {
        const auto start = std::chrono::steady_clock::now();
        const QFontMetricsF metrics(font);
        double width = 0;
        for (int i = 0; i < kCells; ++i)
            width = std::max(width, 10 + kSize + 6 + std::ceil(metrics.horizontalAdvance(titles[i])) + 6 +
                                        std::ceil(metrics.horizontalAdvance(triggers[i])));
        const double height = 2 * 2 + kSize;
        const int rows = kCells / kColumns;
        QImage image(int(width * kColumns + 6), int(height * rows + 34), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < kCells; ++i)
        {
            const QRectF cell(3 + (i % kColumns) * width, 27 + (i / kColumns) * height, width, height);
            const QRectF inner = cell.adjusted(5, 2, -5, -2);
            painter.drawImage(QRectF(inner.x(), inner.y(), kSize, kSize), icon);
            const QRectF text = inner.adjusted(kSize + 6, -1, 0, -1);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignTop, titles[i]);
            painter.drawText(text, Qt::AlignRight | Qt::AlignTop, triggers[i]);
        }
        painter.end();
        std::printf("%.0f\n", std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
        std::fflush(stdout);
    }
    return 0;
}

#include "Utility/Files/DirectoryIconEntry.h"

#include <QList>

QByteArray DirectoryIconEntry::WithIcon(const QByteArray& file, const QString& icon)
{
    QList<QByteArray> lines = file.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // A line break in the name would start a key of its own.
    QString oneLine = icon;
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QByteArray iconLine = "Icon=" + oneLine.toUtf8();
    qsizetype group = -1;
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i)
    {
        const QByteArray trimmed = lines[i].trimmed();
        if (trimmed.startsWith('['))
        {
            if (group >= 0)
            {
                end = i;
                break;
            }
            if (trimmed == "[Desktop Entry]")
                group = i;
        }
    }
    if (group < 0)
    {
        if (!lines.isEmpty())
            lines.append(QByteArray());
        lines.append("[Desktop Entry]");
        lines.append(iconLine);
        return lines.join('\n') + '\n';
    }
    bool replaced = false;
    for (qsizetype i = group + 1; i < end; ++i)
    {
        const QByteArray key = lines[i].trimmed();
        if (key.startsWith("Icon=") || key.startsWith("Icon ="))
        {
            // The first one is replaced; any repeat would contradict it.
            if (!replaced)
                lines[i] = iconLine;
            else
            {
                lines.removeAt(i);
                --i;
                --end;
            }
            replaced = true;
        }
    }
    if (!replaced)
    {
        // After the group's last key, before any blank lines that end it.
        qsizetype at = end;
        while (at > group + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, iconLine);
    }
    return lines.join('\n') + '\n';
}

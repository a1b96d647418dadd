// The 2,000 application names of the launcher's type-ahead benchmark and its bare peer, made the
// same way on both sides: words of many first letters with a number, so one key lands anywhere.
#pragma once

#include <QString>
#include <QStringList>

inline QStringList LauncherBenchmarkNames(int count)
{
    static const char* const kWords[] = {"Atlas",  "Beacon", "Cobalt", "Delta",  "Ember",  "Falcon", "Garnet",
                                         "Harbor", "Iris",   "Juniper", "Kestrel", "Lumen", "Meadow", "Nimbus",
                                         "Onyx",   "Prism",  "Quartz", "Raven",  "Summit", "Tundra", "Umber",
                                         "Vertex", "Willow", "Xenon",  "Yarrow", "Zephyr"};
    QStringList names;
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1 %2 %3")
                     .arg(QString::fromLatin1(kWords[(i * 7) % 26]), QString::fromLatin1(kWords[(i * 11 + 3) % 26]))
                     .arg(i);
    return names;
}

// Reads arbitrary bytes as the one desktop entry of an applications folder and matches windows
// and command lines against it, and splits the bytes as an Exec line. A match must be that entry,
// with its name; any crash, hang or undefined behaviour is a finding.
#include <cstdint>
#include <cstdlib>
#include <utility>

#include <QDir>
#include <QFile>

#include "FuzzSupport.h"
#include "Platform/DesktopEntries.h"

namespace
{
QString gFolder;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gFolder = QString::fromStdString(QVFuzzPrivateFolder()) + QStringLiteral("/applications");
    if (!QDir().mkpath(gFolder))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QFile file(gFolder + QStringLiteral("/org.example.Fuzz.desktop"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    Platform::DesktopEntries entries({gFolder});
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList words = Platform::SplitExec(text);
    for (const auto& [instance, wmClass] : {std::pair{QString(), QStringLiteral("org.example.Fuzz")},
                                            std::pair{text.left(40), text.mid(40, 40)}})
    {
        const auto found = entries.Find(instance, wmClass, words.value(0), words);
        if (found && (found->name.isEmpty() || found->id != QLatin1String("org.example.Fuzz")))
            std::abort();
    }
    QVFuzzTexts(data, size, [](const QString& exec) { Platform::SplitExec(exec); });
    // Expansion never makes a command line from nothing, and a list code takes every item once.
    const QStringList items{QStringLiteral("/tmp/a b"), QStringLiteral("file:///c%20d")};
    for (const QStringList& command : Platform::ExpandExec(text, items, QStringLiteral("Fuzz"), gFolder))
        if (command.isEmpty())
            std::abort();
    return 0;
}

// hoistling --version: prints the helper's version.
// pkexec …/bin/hoistling --replace: reads the request, a binary property list, on standard input
// and prints one answer line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <syslog.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>

#include "Hoistling.h"
#include "XCAF/XBinaryPropertyList.h"

namespace
{
constexpr qsizetype kMaximumRequest = 64 * 1024;

QString OwnApplication()
{
    // The kernel's record of the program, not argv[0] or the caller's word.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QFileInfo bin(QFileInfo(program).absolutePath());
    return bin.fileName() == QLatin1String("bin") ? bin.absolutePath() : QString();
}

// pkexec's record of the user it runs the program for: a plain decimal uid.
std::optional<uid_t> InvokingUser()
{
    const char* text = std::getenv("PKEXEC_UID");
    if (::geteuid() != 0 || !text || !*text)
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno != 0 || *end || text[0] < '0' || text[0] > '9' || value >= static_cast<unsigned long long>(uid_t(-1)))
        return std::nullopt;
    return uid_t(value);
}

void Answer(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && QByteArray(argv[1]) == "--version")
    {
        Answer(QString::fromLatin1(Hoistling::kVersion));
        return 0;
    }
    if (argc != 2 || QByteArray(argv[1]) != "--replace")
    {
        std::fputs("usage: hoistling --version | hoistling --replace < request\n", stderr);
        return 2;
    }
    QByteArray input;
    char buffer[4096];
    for (;;)
    {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0)
            break;
        input.append(buffer, got);
        if (input.size() > kMaximumRequest)
            break;
    }
    QVariantMap request;
    if (input.size() <= kMaximumRequest)
        if (const QVResult<QVariant> read = XBinaryPropertyList::Read(input); read && read->typeId() == QMetaType::QVariantMap)
            request = read->toMap();
    ::openlog("hoistling", LOG_PID | LOG_PERROR, LOG_AUTHPRIV);
    // pkexec runs its program as root and says for whom; nothing else counts as the right.
    Answer(Hoistling::Replace(request, OwnApplication(), InvokingUser()));
    return 0;
}

// The whole state of one run of quavrel: the parsed request, then the wait for the engine's two
// replies. The process ends from inside this class (through Exit), never by returning.
#pragma once

#include <optional>

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Platform
{
struct BusNotification;
}

// Text from bytes as the command line takes it, standard input and arguments alike: UTF-8, or
// Latin-1 for bytes that are not UTF-8 (every byte is a Latin-1 character, so nothing is lost).
QString DecodeCommandText(const QByteArray& data);

class CommandAppDelegate
{
public:
    // Parses the arguments (the program's own first) and reads standard input for "-p -". Ends
    // the process for help, version and every argument error.
    explicit CommandAppDelegate(const QStringList& arguments);

    // From the event loop: listens for the replies, posts the request, starts the response check.
    void applicationDidFinishLaunching();

private:
    void checkForResponse();
    void notificationsCommandMessageResponse(const QVariantMap& userInfo);
    void notificationsCommandMessageAnswer(const QVariantMap& userInfo);
    void Deliver(const Platform::BusNotification& notification);
    // The user info when it is a dictionary naming this run's transaction.
    std::optional<QVariantMap> OwnUserInfo(const QByteArray& payload) const;

    QString i_transaction;
    std::optional<QString> i_name;
    std::optional<QString> i_value;
    bool i_edit = false;
    bool i_async = false;
    bool i_verbose = false;
    bool i_waitingOnResponse = false;
};

// Standard output and standard error, written whole: a reader that goes away ends nothing but
// the writing (broken pipes are ignored).
[[noreturn]] void Exit(int status);

// The token by which an action polls for the result object and error text of work it started
// on another thread. The worker delivers under the token from any thread; the result becomes
// visible on the main thread's next turn.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <QString>
#include <QVariant>

class ThreadDataHolder
{
public:
    static constexpr unsigned long long kNull = 0;

    // Main thread: takes the next token (the first of a run is 1) and returns it.
    unsigned long long Start();
    // Any thread. A result that is nil is stored as "" so that the waiting action still sees
    // completion; a token given up before the hop reaches the main thread stores nothing.
    static void Finished(unsigned long long token, const QVariant& result,
                         const std::optional<QString>& error = std::nullopt);
    // Main thread: the result, or nil (an invalid QVariant) while none has arrived.
    QVariant IsFinished() const;
    // Main thread: the error text, nullopt when none.
    std::optional<QString> GetError() const;
    // Main thread: gives the token up and drops what arrived for it.
    void AbandonToken();

    unsigned long long Token() const;

    // Tokens outstanding and results held (tests and diagnostics; main thread).
    static size_t OutstandingCount();

private:
    // Copies carry the same token; the last copy to go away gives it up, so results are never
    // left behind by a holder that was discarded without AbandonToken.
    struct SharedToken;
    std::shared_ptr<SharedToken> mToken;
};

// A value or a message: what a fallible service returns.
//
// Errors have one shape per kind. A service that can fail (reading or writing a file, parsing
// outside input, asking the desktop) returns QVResult<T>: the value, or the message that says
// why there is none, which the caller logs, shows or passes on unchanged. XException is thrown
// only while loading model data, where one bad key abandons the whole object. An action fails
// through ThisActionFailed, which applies the action's stop and notify settings. A bus method
// answers a failure through QVBusReply::Fail, which makes the message the reply's error.
// Nothing else (a bool with a QString* out-parameter, an optional beside a message) carries an
// error.
//
// It lives in the platform layer because the desktop and workspace services there fail too;
// every layer above may use it. Construction is implicit from a value and from QVFailure, so a
// service simply returns either; a failure is never made from a bare QString, which for a
// QVResult<QString> would be the value.
#pragma once

#include <cstdlib>
#include <type_traits>
#include <utility>
#include <variant>

#include <QString>

#include "Platform/Platform.h"

// The failure half of a QVResult, convertible to a QVResult of any type.
struct QVFailure
{
    explicit QVFailure(QString text) : message(std::move(text)) {}
    QString message;
};

template <typename T>
class [[nodiscard]] QVResult
{
    static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, QVFailure>);

public:
    QVResult(const T& value) : mData(std::in_place_index<0>, value) {}
    QVResult(T&& value) : mData(std::in_place_index<0>, std::move(value)) {}
    // Any value T can be made from (a QStringLiteral for a QVResult<QString>, a QVariantMap for
    // a QVResult<QVariant>), except a failure.
    template <typename U, typename = std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                                      !std::is_same_v<std::decay_t<U>, T> &&
                                                      !std::is_same_v<std::decay_t<U>, QVFailure> &&
                                                      !std::is_same_v<std::decay_t<U>, QVResult>>>
    QVResult(U&& value) : mData(std::in_place_index<0>, std::forward<U>(value))
    {
    }
    QVResult(QVFailure failure) : mData(std::in_place_index<1>, std::move(failure.message)) {}

    static QVResult Failure(QString message) { return QVFailure(std::move(message)); }

    bool ok() const { return mData.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only after ok(). Asking a failure for its value is a mistake in the caller: it is
    // reported, and the caller gets an empty value (a type without one cannot go on).
    const T& value() const&
    {
        const T* stored = std::get_if<0>(&mData);
        return stored ? *stored : Missing();
    }
    T& value() &
    {
        T* stored = std::get_if<0>(&mData);
        return stored ? *stored : Missing();
    }
    // By value, so that `for (x : Make().value())` does not read a temporary that has gone.
    T value() &&
    {
        T* stored = std::get_if<0>(&mData);
        return std::move(stored ? *stored : Missing());
    }
    const T& operator*() const& { return value(); }
    T& operator*() & { return value(); }
    T operator*() && { return std::move(*this).value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    template <typename U>
    T value_or(U&& fallback) const&
    {
        return ok() ? *std::get_if<0>(&mData) : static_cast<T>(std::forward<U>(fallback));
    }
    template <typename U>
    T value_or(U&& fallback) &&
    {
        return ok() ? std::move(*std::get_if<0>(&mData)) : static_cast<T>(std::forward<U>(fallback));
    }

    // The message of a failure; empty for a value.
    const QString& error() const
    {
        static const QString kNone;
        const QString* message = std::get_if<1>(&mData);
        return message ? *message : kNone;
    }

private:
    static T& Missing()
    {
        Platform::ReportProblem("QVResult::value() of a failure", __FILE__, __LINE__);
        if constexpr (std::is_default_constructible_v<T>)
        {
            thread_local T empty;
            empty = T();
            return empty;
        }
        else
            std::abort(); // nothing to hand out, as with an empty optional
    }

    std::variant<T, QString> mData;
};

template <>
class [[nodiscard]] QVResult<void>
{
public:
    QVResult() = default;
    QVResult(QVFailure failure) : mError(std::move(failure.message)), mFailed(true) {}

    static QVResult Failure(QString message) { return QVFailure(std::move(message)); }

    bool ok() const { return !mFailed; }
    explicit operator bool() const { return ok(); }
    const QString& error() const { return mError; }

private:
    QString mError;
    bool mFailed = false;
};

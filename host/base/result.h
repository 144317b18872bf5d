// Success-or-error-text values: the host answers every fallible routine with one of these.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace base {

// An error text; empty-handed success is a Status without one.
class Status {
public:
    static Status ok() { return Status{}; }
    static Status fail(std::string text) { return Status{std::move(text)}; }
    bool is_ok() const { return !error_; }
    const std::string& error() const { return *error_; }

private:
    Status() = default;
    explicit Status(std::string text) : error_(std::move(text)) {}
    std::optional<std::string> error_;
};

template <class T> class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    static Result fail(std::string text) { return Result{Status::fail(std::move(text))}; }
    Result(Status failed) : v_(std::move(failed)) {}
    bool is_ok() const { return v_.index() == 0; }
    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const std::string& error() const { return std::get<1>(v_).error(); }

private:
    std::variant<T, Status> v_;
};

} // namespace base

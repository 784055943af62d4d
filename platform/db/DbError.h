#pragma once

#include <QString>
#include <stdexcept>

// A database failure: the driver's text, ready to stand after "原因：" in a message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <utility>

namespace vexmoor {

// An error meant for the user: a file that cannot be loaded or stored, a parameter
// text that is not a number, an arithmetic overflow. It ends the running operation;
// whatever that operation wrote before stays written.
class AppError : public std::exception {
  public:
    explicit AppError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

  private:
    QString message_;
    QByteArray utf8_;
};

}  // namespace vexmoor

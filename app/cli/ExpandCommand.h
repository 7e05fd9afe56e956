#pragma once

#include <QByteArray>
#include <QList>

namespace vexmoor {

// `vexmoor expand [--force] IN OUT`; arguments start with the command's name, as the bytes
// given. Returns the exit status.
int expand(const QList<QByteArray>& arguments);

}  // namespace vexmoor

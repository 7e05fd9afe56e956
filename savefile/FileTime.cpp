#include "FileTime.h"
namespace vexmoor {
double fileDateTimeFromModified(const QDateTime&) {
    return 0;
}
QDateTime localDateTimeFromFileDateTime(double) {
    return {};
}
}  // namespace vexmoor

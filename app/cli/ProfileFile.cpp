#include "app/cli/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QString>
#include <cerrno>
#include <cstring>

#include "common/AppError.h"
#include "core/judge/CompetitionProfile.h"

namespace vexmoor {

namespace {

[[noreturn]] void cannotRead(const QByteArray& path, const QString& why) {
    throw AppError(QString::fromStdString(
        core::unreadableProfileMessage(path.toStdString(), why.toStdString())));
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QByteArray readProfileFile(const QByteArray& path, qsizetype largest) {
    if (path.contains('\0')) cannotRead(path, reason(EINVAL));
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) cannotRead(path, reason(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) cannotRead(path, reason(errno));
    if (S_ISDIR(info.st_mode)) cannotRead(path, QStringLiteral("it is a folder"));
    if (!S_ISREG(info.st_mode)) cannotRead(path, QStringLiteral("it is not a regular file"));

    QByteArray text(largest + 1, '\0');
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t got = ::read(fd, text.data() + done, std::size_t(text.size() - done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) cannotRead(path, reason(errno));
        if (got == 0) break;
        done += got;
    }
    text.truncate(done);
    return text;
}

}  // namespace vexmoor

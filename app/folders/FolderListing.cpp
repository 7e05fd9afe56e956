#include "app/folders/FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/AppError.h"
#include "core/format/SaveFileName.h"
#include "savefile/FilePath.h"

namespace vexmoor {

namespace {

[[noreturn]] void cannotRead(const QByteArray& folder, int error) {
    throw AppError(QStringLiteral("Cannot read the folder \"") + displayPath(folder) +
                   QStringLiteral("\": ") + QString::fromLocal8Bit(std::strerror(error)));
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

bool isFolder(const QByteArray& path) {
    struct stat status {};
    return ::stat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

QList<QByteArray> savesInFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) cannotRead(folder, errno);
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        const int error = errno;
        ::close(fd);
        cannotRead(folder, error);
    }

    // The paths share the folder's prefix, so their byte order is that of the names.
    const QByteArray prefix = folder.endsWith('/') ? folder : folder + '/';
    QList<QByteArray> paths;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) cannotRead(folder, errno);
            break;
        }
        const std::string_view name(entry->d_name);
        if (!core::isSaveFileName(name)) continue;
        struct stat status {};
        if (::fstatat(fd, entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode)) continue;
        QByteArray path;  // as long as it needs, no more: a folder may list very many
        path.reserve(prefix.size() + qsizetype(name.size()));
        paths << path.append(prefix).append(name.data(), qsizetype(name.size()));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool hasSaveName(const QByteArray& name) {
    return core::isSaveFileName(std::string_view(name.constData(), std::size_t(name.size())));
}

QByteArray pathInFolder(const QByteArray& folder, const QByteArray& name) {
    return (folder.endsWith('/') ? folder : folder + '/') + name;
}

}  // namespace vexmoor

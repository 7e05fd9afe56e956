#include "app/folders/InotifyWatches.h"

#include <unistd.h>
#include <QPointer>
#include <QSet>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace vexmoor {

namespace {

constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                        IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFileEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

}  // namespace

InotifyWatches::InotifyWatches(WatchCalls* calls, QObject* parent)
    : QObject(parent), calls_(calls ? *calls : systemCalls_) {
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        initError_ = errno;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &InotifyWatches::readEvents);
}

InotifyWatches::~InotifyWatches() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

int InotifyWatches::watchFolder(const QByteArray& path) {
    if (fd_ < 0) return initError_;
    const int watch = calls_.addWatch(fd_, path.constData(), kFolderEvents);
    if (watch < 0) return errno;
    folderWatch_ = watch;
    return 0;
}

int InotifyWatches::watchFile(const QByteArray& path) {
    if (fd_ < 0) return initError_;
    if (fileWatches_.contains(path)) return 0;
    const int watch = calls_.addWatch(fd_, path.constData(), kFileEvents);
    if (watch < 0) return errno;
    // A file reached by two names (hard links) has one watch: the later name keeps it.
    if (const auto other = watchedFiles_.constFind(watch); other != watchedFiles_.cend())
        fileWatches_.remove(*other);
    fileWatches_.insert(path, watch);
    watchedFiles_.insert(watch, path);
    return 0;
}

void InotifyWatches::unwatchFile(const QByteArray& path) {
    const auto found = fileWatches_.constFind(path);
    if (found == fileWatches_.cend()) return;
    const int watch = *found;
    fileWatches_.erase(found);
    watchedFiles_.remove(watch);
    ::inotify_rm_watch(fd_, watch);
}

void InotifyWatches::clear() {
    for (const int watch : watchedFiles_.keys())
        ::inotify_rm_watch(fd_, watch);
    if (folderWatch_ >= 0) ::inotify_rm_watch(fd_, folderWatch_);
    folderWatch_ = -1;
    fileWatches_.clear();
    watchedFiles_.clear();
    if (notifier_) notifier_->setEnabled(false);
}

void InotifyWatches::dropFile(int watch) {
    const auto found = watchedFiles_.constFind(watch);
    if (found == watchedFiles_.cend()) return;
    fileWatches_.remove(*found);
    watchedFiles_.erase(found);
}

void InotifyWatches::readEvents() {
    // Room for at least one event with the longest name.
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    bool folder = false;
    bool gone = false;
    QList<QByteArray> entries;
    QSet<QByteArray> entriesSeen;
    std::vector<QByteArray> files;
    for (;;) {
        const ssize_t length = ::read(fd_, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR) continue;
        if (length <= 0) break;
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            // The name follows, padded with zero bytes to len.
            const char* name = buffer + at + sizeof event;
            at += ssize_t(sizeof event) + ssize_t(event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                folder = true;  // events were lost: a listing sees what changed
                continue;
            }
            if (event.wd == folderWatch_) {
                if (event.mask & kGone) {
                    gone = true;
                    folderWatch_ = -1;
                } else if (event.len == 0) {
                    folder = true;  // the folder's own attributes
                } else {
                    const QByteArray entry(name, qsizetype(::strnlen(name, event.len)));
                    if (!entriesSeen.contains(entry)) {
                        entriesSeen.insert(entry);
                        entries << entry;
                    }
                }
                continue;
            }
            const auto path = watchedFiles_.constFind(event.wd);
            if (path == watchedFiles_.cend()) continue;
            files.push_back(*path);
            // A file renamed away keeps its watch: removed, so as not to use up the limit.
            if (event.mask & IN_MOVE_SELF) ::inotify_rm_watch(fd_, event.wd);
            if (event.mask & kGone) dropFile(event.wd);
        }
    }
    // A receiver may end the watch, or delete this, while the rest wait.
    const QPointer<InotifyWatches> alive(this);
    if (gone) {
        emit folderGone();
        return;
    }
    if (folder) emit folderChanged();
    if (!alive) return;
    if (!entries.isEmpty()) emit entriesChanged(entries);
    for (const QByteArray& path : files) {
        if (!alive) return;
        emit fileChanged(path);
    }
}

}  // namespace vexmoor

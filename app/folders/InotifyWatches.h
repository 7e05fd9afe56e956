#pragma once

#include <sys/inotify.h>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <cstdint>
#include <memory>

namespace vexmoor {

// How a watch is added: the system call, or in tests one that fails as the system does when
// its limit of watches is reached (ENOSPC).
class WatchCalls {
  public:
    virtual ~WatchCalls() = default;
    virtual int addWatch(int fd, const char* path, std::uint32_t mask) {
        return ::inotify_add_watch(fd, path, mask);
    }
};

// The system's notifications (inotify) for one folder and files in it, named by their
// paths' bytes, so any name can be watched. Failures are returned as the call's errno and
// never printed: the caller words them.
class InotifyWatches : public QObject {
    Q_OBJECT

  public:
    // Adds watches through calls, or the system's own without.
    explicit InotifyWatches(WatchCalls* calls = nullptr, QObject* parent = nullptr);
    ~InotifyWatches() override;
    InotifyWatches(const InotifyWatches&) = delete;
    InotifyWatches& operator=(const InotifyWatches&) = delete;

    // 0, or the errno of the failed call (EMFILE: no inotify instance could be had).
    int watchFolder(const QByteArray& path);
    int watchFile(const QByteArray& path);
    bool watchesFile(const QByteArray& path) const { return fileWatches_.contains(path); }
    void unwatchFile(const QByteArray& path);
    // Removes every watch; nothing is reported any more.
    void clear();

  signals:
    // Entries of the folder were created, deleted, renamed in or out, or had their
    // attributes changed: their names' bytes as the notifications gave them, each once.
    void entriesChanged(const QList<QByteArray>& names);
    // Notifications were lost (the system's queue of them overflowed) or the folder itself
    // had its attributes changed: only a listing tells what changed.
    void folderChanged();
    // The folder itself was deleted, renamed or unmounted: its watch is gone.
    void folderGone();
    // A watched file was written, had its attributes changed, or was deleted or renamed
    // (then its watch is gone, and a file now under its name needs a new one).
    void fileChanged(const QByteArray& path);

  private:
    void readEvents();
    void dropFile(int watch);

    WatchCalls systemCalls_;
    WatchCalls& calls_;
    int fd_ = -1;
    int initError_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    int folderWatch_ = -1;
    QHash<QByteArray, int> fileWatches_;
    QHash<int, QByteArray> watchedFiles_;
};

}  // namespace vexmoor

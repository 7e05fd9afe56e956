#pragma once

#include <sys/types.h>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <ctime>
#include <optional>
#include <utility>

#include "app/folders/InotifyWatches.h"

namespace vexmoor {

// Watches a folder for saves (the entries directly in it whose names end in ".sav" in any
// case, folders aside) that appear or change, and reports each once it has stopped
// changing: its file (inode, size, modification and change time) stayed the same for the
// settle time, so a save that is still being written is not reported half-way. Saves
// already there when the watch starts are reported only once they change. Paths are native
// bytes: the folder's path followed by the name as listed.
//
// The system's notifications (InotifyWatches) bring the changes: the folder's, which name
// the saves created, renamed or deleted, and each save's own for a save rewritten in place.
// So a change costs the same in a folder of any size: the folder is listed only at the
// start and when a listing alone can tell what changed (notifications were lost, or the
// folder itself changed). When the system's limit of watches is reached, the folder is
// listed every 2 seconds as well (once, limitReached says so), so that no change is
// missed, only seen later.
class FolderWatcher : public QObject {
    Q_OBJECT

  public:
    static constexpr std::chrono::milliseconds kSettleTime{300};
    // How long a save that does not read as a whole save must stay unchanged: a game or a
    // copy that pauses longer than the settle time leaves a cut save for a while.
    static constexpr std::chrono::milliseconds kNotWholeSettleTime{3000};
    // How often the folder's name is checked to still lead to the folder watched.
    static constexpr std::chrono::milliseconds kFolderCheckInterval{1000};

    // How often the folder is listed when the system allows no more watches.
    static constexpr std::chrono::milliseconds kPollInterval{2000};

    explicit FolderWatcher(QByteArray folder, std::chrono::milliseconds settleTime = kSettleTime,
                           QObject* parent = nullptr);
    // The same, adding its watches through calls (tests: a limit of watches).
    FolderWatcher(QByteArray folder, WatchCalls& calls, std::chrono::milliseconds settleTime,
                  QObject* parent = nullptr);

    // Starts watching and returns the saves there now, in byte order of the names. Throws
    // AppError when the folder cannot be read or watched.
    QList<QByteArray> start();

    // For a save just reported and then read: false when it has changed since it settled,
    // or is gone, so that what was read may be incomplete. A changed save is watched until
    // it settles again and then reported anew.
    bool unchangedSinceSettled(const QByteArray& path);

    // For a save just reported and then read as not whole (cut, damaged, not a save): true
    // once it has stayed unchanged for kNotWholeSettleTime. Until then it waits for the rest
    // of that time, is reported again, and this gives false; a change starts its wait anew.
    bool unchangedForNotWholeSettleTime(const QByteArray& path);

  signals:
    // A save appeared or changed and has stopped changing. When several settle at once
    // they come in the order of their modification times.
    void saveSettled(const QByteArray& path);
    // The folder was removed or can no longer be read; the watch has ended.
    void folderLost(const QString& message);
    // A watch could not be added (the system's limit): the watch goes on, listing the
    // folder on a timer. Comes once per watch.
    void limitReached(const QString& message);

  private:
    using Clock = std::chrono::steady_clock;

    FolderWatcher(QByteArray folder, WatchCalls* calls, std::chrono::milliseconds settleTime,
                  QObject* parent);

    struct FileState {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec changed;
        bool operator==(const FileState& other) const;
    };
    struct Pending {
        FileState state;
        Clock::time_point since;  // when the save was last seen changing
        Clock::time_point due;
    };

    static std::optional<FileState> stateOf(const QByteArray& path);
    bool folderIsTheWatchedOne();

    void rescanFolder();
    void entriesChanged(const QList<QByteArray>& names);
    void fileChanged(const QByteArray& path);
    void watchFile(const QByteArray& path);
    void pollInstead();
    void noteState(const QByteArray& path);
    // Whether state is the one last reported for path; otherwise path waits to settle from
    // now on (the caller schedules the settle).
    bool settledOrWaiting(const QByteArray& path, const FileState& state);
    void forget(const QByteArray& path);
    void settle();
    void scheduleSettle();
    void lose(const QString& message);
    QString removedMessage() const;

    const QByteArray folder_;
    const std::chrono::milliseconds settleTime_;
    InotifyWatches watches_;
    QTimer pollTimer_;    // runs only once the system allows no more watches
    QTimer rescanTimer_;  // gathers the notifications that ask for a listing into one
    QTimer settleTimer_;  // runs only while a save is waiting to settle
    // The folder's notifications stop when it is renamed, and never come when the name is
    // given to another folder or a link is turned to one: its identity is checked on every
    // notification and on this timer.
    QTimer folderCheckTimer_;
    std::optional<std::pair<dev_t, ino_t>>
        folderIdentity_;                    // the folder the name led to at the start
    QHash<QByteArray, FileState> settled_;  // as last reported, or as found at the start
    QHash<QByteArray, Pending> pending_;
    QHash<QByteArray, Clock::time_point> settledSince_;  // of saves reported, their Pending::since
    bool lost_ = false;
};

}  // namespace vexmoor

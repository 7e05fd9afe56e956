#include "app/folders/FolderWatcher.h"

#include <sys/stat.h>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "app/folders/FolderListing.h"
#include "common/AppError.h"
#include "savefile/FilePath.h"

namespace vexmoor {

namespace {

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool earlier(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// A name's bytes that Qt's text can carry: the watch keeps refusing a folder named
// otherwise, as it did when Qt watched it.
bool isUtf8Name(const QByteArray& path) {
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

}  // namespace

bool FolderWatcher::FileState::operator==(const FileState& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

FolderWatcher::FolderWatcher(QByteArray folder, std::chrono::milliseconds settleTime,
                             QObject* parent)
    : FolderWatcher(std::move(folder), nullptr, settleTime, parent) {}

FolderWatcher::FolderWatcher(QByteArray folder, WatchCalls& calls,
                             std::chrono::milliseconds settleTime, QObject* parent)
    : FolderWatcher(std::move(folder), &calls, settleTime, parent) {}

FolderWatcher::FolderWatcher(QByteArray folder, WatchCalls* calls,
                             std::chrono::milliseconds settleTime, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), settleTime_(settleTime), watches_(calls) {
    rescanTimer_.setSingleShot(true);
    settleTimer_.setSingleShot(true);
    connect(&watches_, &InotifyWatches::folderChanged, this, [this] { rescanTimer_.start(0); });
    connect(&watches_, &InotifyWatches::entriesChanged, this, &FolderWatcher::entriesChanged);
    connect(&watches_, &InotifyWatches::folderGone, this, [this] {
        if (!lost_) lose(removedMessage());
    });
    connect(&watches_, &InotifyWatches::fileChanged, this, &FolderWatcher::fileChanged);
    connect(&rescanTimer_, &QTimer::timeout, this, &FolderWatcher::rescanFolder);
    connect(&settleTimer_, &QTimer::timeout, this, &FolderWatcher::settle);
    connect(&pollTimer_, &QTimer::timeout, this, &FolderWatcher::rescanFolder);
    connect(&folderCheckTimer_, &QTimer::timeout, this, [this] {
        if (!lost_ && !folderIsTheWatchedOne()) lose(removedMessage());
    });
}

QList<QByteArray> FolderWatcher::start() {
    savesInFolder(folder_);  // throws the reason when the folder cannot be read
    // Taken before the watch is added: a folder put under the name in between is a change.
    if (struct stat folder{}; ::stat(folder_.constData(), &folder) == 0)
        folderIdentity_ = std::pair(folder.st_dev, folder.st_ino);
    if (!isUtf8Name(folder_))
        throw AppError(QStringLiteral("Cannot watch the folder \"") + displayPath(folder_) +
                       QStringLiteral("\": its name is not valid UTF-8"));
    if (const int error = watches_.watchFolder(folder_); error != 0) {
        if (error != ENOSPC && error != EMFILE && error != ENOMEM)
            throw AppError(QStringLiteral("Cannot watch the folder \"") + displayPath(folder_) +
                           QStringLiteral("\": ") + QString::fromLocal8Bit(std::strerror(error)));
        pollInstead();
    }
    folderCheckTimer_.start(kFolderCheckInterval);
    // Listed again now that the folder is watched: a save that comes after this listing
    // brings a notification.
    const QList<QByteArray> saves = savesInFolder(folder_);
    for (const QByteArray& path : saves) {
        // Its own watch first, so that a change after the state is taken is noticed.
        watchFile(path);
        if (const std::optional<FileState> state = stateOf(path)) settled_.insert(path, *state);
    }
    return saves;
}

bool FolderWatcher::unchangedSinceSettled(const QByteArray& path) {
    if (lost_) return false;
    const std::optional<FileState> state = stateOf(path);
    if (!state) {
        forget(path);
        return false;
    }
    if (settledOrWaiting(path, *state)) return true;
    scheduleSettle();
    return false;
}

bool FolderWatcher::unchangedForNotWholeSettleTime(const QByteArray& path) {
    if (!unchangedSinceSettled(path)) return false;
    const Clock::time_point now = Clock::now();
    const Clock::time_point since = settledSince_.value(path, now);
    if (now - since >= kNotWholeSettleTime) return true;
    pending_.insert(path, {settled_.value(path), since, since + kNotWholeSettleTime});
    scheduleSettle();
    return false;
}

// Whether the folder's name (through any links) still leads to the folder found at the
// start: not after a rename, a new folder under the name, or a link turned elsewhere.
bool FolderWatcher::folderIsTheWatchedOne() {
    struct stat folder {};
    if (::stat(folder_.constData(), &folder) != 0) return errno != ENOENT && errno != ENOTDIR;
    return !folderIdentity_ || *folderIdentity_ == std::pair(folder.st_dev, folder.st_ino);
}

std::optional<FolderWatcher::FileState> FolderWatcher::stateOf(const QByteArray& path) {
    struct stat status {};
    // A folder is no save, as the listing leaves it out.
    if (::stat(path.constData(), &status) != 0 || S_ISDIR(status.st_mode)) return std::nullopt;
    return FileState{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

void FolderWatcher::rescanFolder() {
    if (lost_) return;
    if (!folderIsTheWatchedOne()) return lose(removedMessage());
    QList<QByteArray> saves;
    try {
        saves = savesInFolder(folder_);
    } catch (const AppError& e) {
        return lose(isFolder(folder_) ? e.message() : removedMessage());
    }
    const QSet<QByteArray> present(saves.cbegin(), saves.cend());
    QList<QByteArray> known = settled_.keys() + pending_.keys();
    for (const QByteArray& path : known)
        if (!present.contains(path)) forget(path);
    for (const QByteArray& path : saves) {
        watchFile(path);
        noteState(path);
    }
    scheduleSettle();
}

// The entries named are what the listing would find changed: a save-named entry that is
// gone or a folder is forgotten, any other waits to settle when it is new or differs.
void FolderWatcher::entriesChanged(const QList<QByteArray>& names) {
    if (lost_) return;
    if (!folderIsTheWatchedOne()) return lose(removedMessage());
    for (const QByteArray& name : names) {
        if (!hasSaveName(name)) continue;
        const QByteArray path = pathInFolder(folder_, name);
        watchFile(path);
        noteState(path);
    }
    scheduleSettle();
}

void FolderWatcher::fileChanged(const QByteArray& path) {
    if (lost_) return;
    if (!folderIsTheWatchedOne()) return lose(removedMessage());
    if (!settled_.contains(path) && !pending_.contains(path)) return;  // forgotten meanwhile
    // A save replaced by a rename or deleted loses its watch; the file now under the name,
    // if any, gets one.
    watchFile(path);
    noteState(path);
    scheduleSettle();
}

void FolderWatcher::watchFile(const QByteArray& path) {
    const int error = watches_.watchFile(path);
    if (error == ENOSPC || error == EMFILE || error == ENOMEM) pollInstead();
}

// The system allows no more watches: what a watch would have brought, a listing of the
// folder on a timer finds, only later.
void FolderWatcher::pollInstead() {
    if (pollTimer_.isActive()) return;
    pollTimer_.start(kPollInterval);
    const QString message = QStringLiteral("cannot watch every save in ") + displayPath(folder_) +
                            QStringLiteral(
                                ": the system's limit of file watches is reached; "
                                "checking the folder every 2 seconds instead");
    // Queued: start() may get here before its caller has connected to the signal.
    QMetaObject::invokeMethod(
        this, [this, message] { emit limitReached(message); }, Qt::QueuedConnection);
}

// A save that is new or differs from what was last reported waits to settle; one still
// waiting starts its wait again when it has changed.
void FolderWatcher::noteState(const QByteArray& path) {
    const std::optional<FileState> state = stateOf(path);
    if (!state) return forget(path);
    const Clock::time_point now = Clock::now();
    const auto pending = pending_.find(path);
    if (pending != pending_.end()) {
        if (!(pending->state == *state)) *pending = {*state, now, now + settleTime_};
        return;
    }
    settledOrWaiting(path, *state);
}

bool FolderWatcher::settledOrWaiting(const QByteArray& path, const FileState& state) {
    const auto settled = settled_.constFind(path);
    if (settled != settled_.cend() && *settled == state) return true;
    const Clock::time_point now = Clock::now();
    pending_.insert(path, {state, now, now + settleTime_});
    return false;
}

void FolderWatcher::forget(const QByteArray& path) {
    settled_.remove(path);
    settledSince_.remove(path);
    pending_.remove(path);
    watches_.unwatchFile(path);
}

void FolderWatcher::settle() {
    if (!folderIsTheWatchedOne()) return lose(removedMessage());
    const Clock::time_point now = Clock::now();
    std::vector<std::pair<QByteArray, FileState>> ready;
    for (const QByteArray& path : pending_.keys()) {
        Pending& pending = pending_[path];
        if (pending.due > now) continue;
        const std::optional<FileState> state = stateOf(path);
        if (!state) {
            forget(path);
        } else if (!(pending.state == *state)) {
            pending = {*state, now, now + settleTime_};
        } else {
            ready.emplace_back(path, *state);
            settled_.insert(path, *state);
            settledSince_.insert(path, pending.since);
            pending_.remove(path);
        }
    }
    scheduleSettle();
    std::sort(ready.begin(), ready.end(), [](const auto& a, const auto& b) {
        if (!sameTime(a.second.modified, b.second.modified))
            return earlier(a.second.modified, b.second.modified);
        return a.first < b.first;
    });
    // A receiver may end the watch, or delete it, while the rest wait.
    const QPointer<FolderWatcher> alive(this);
    for (const auto& [path, state] : ready) {
        if (!alive || lost_) return;
        emit saveSettled(path);
    }
}

void FolderWatcher::scheduleSettle() {
    if (pending_.isEmpty()) return settleTimer_.stop();
    Clock::time_point due = Clock::time_point::max();
    for (const Pending& pending : std::as_const(pending_))
        due = std::min(due, pending.due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    settleTimer_.start(std::max(wait, std::chrono::milliseconds(0)));
}

void FolderWatcher::lose(const QString& message) {
    lost_ = true;
    rescanTimer_.stop();
    settleTimer_.stop();
    folderCheckTimer_.stop();
    pollTimer_.stop();
    pending_.clear();
    settled_.clear();
    settledSince_.clear();
    watches_.clear();
    emit folderLost(message);
}

QString FolderWatcher::removedMessage() const {
    return QStringLiteral("The folder \"") + displayPath(folder_) +
           QStringLiteral("\" was removed or renamed");
}

}  // namespace vexmoor

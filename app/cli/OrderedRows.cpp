#include "app/cli/OrderedRows.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "app/cli/MemoryLimit.h"
#include "common/AppError.h"

namespace vexmoor {

namespace {

// The rows made and not yet taken, in a ring of slots: the row at index i waits in slot
// i % slots until it is taken. A job may begin row i only once the row i - slots has been
// taken, so the ring never overflows; the row that take waits for can always be begun
// (it is the oldest one not taken), so the jobs never wait for each other in a circle.
class RowSlots {
  public:
    explicit RowSlots(std::size_t count) : rows_(count) {}

    // Waits until row index may be begun; false when the run stops meanwhile.
    bool begin(std::size_t index) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return index < taken_ + rows_.size() || stopped_; });
        return !stopped_;
    }

    void put(std::size_t index, core::ReportRow row) {
        {
            const std::lock_guard lock(mutex_);
            rows_[index % rows_.size()] = std::move(row);
        }
        ready_.notify_all();
    }

    void fail(std::exception_ptr error) {
        {
            const std::lock_guard lock(mutex_);
            if (!error_) error_ = error;
            stopped_ = true;
        }
        ready_.notify_all();
        room_.notify_all();
    }

    // Ends the run: jobs waiting to begin a row give up.
    void stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        room_.notify_all();
    }

    // Waits for the row at index, the next one to take; none when a job failed (error()
    // says how).
    std::optional<core::ReportRow> take(std::size_t index) {
        std::optional<core::ReportRow> row;
        {
            std::unique_lock lock(mutex_);
            std::optional<core::ReportRow>& slot = rows_[index % rows_.size()];
            ready_.wait(lock, [&] { return slot.has_value() || error_; });
            if (error_) return std::nullopt;
            row = std::move(slot);
            slot.reset();
            taken_ = index + 1;
        }
        room_.notify_all();
        return row;
    }

    std::exception_ptr error() {
        const std::lock_guard lock(mutex_);
        return error_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;  // a row was put, or a job failed
    std::condition_variable room_;   // a row was taken, or the run stops
    std::vector<std::optional<core::ReportRow>> rows_;
    std::size_t taken_ = 0;  // the rows before this index are taken
    bool stopped_ = false;
    std::exception_ptr error_;
};

// Rows a job may run ahead of the one taken, per job: enough that a slow save does not
// leave the other jobs idle for long.
constexpr std::size_t kRowsAheadPerJob = 4;

}  // namespace

void makeRowsInOrder(const std::vector<RowSource>& sources, int jobs,
                     const std::function<core::ReportRow(const RowSource&, core::SaveImage&)>& load,
                     const std::function<bool(core::ReportRow)>& take) {
    const auto rowOf = [&](const RowSource& source, core::SaveImage& image) {
        return source.known ? *source.known : load(source, image);
    };
    // Every job's image is taken before any job starts, as many as the process may map;
    // a job whose image or thread is refused is left out, the rows are the same.
    const std::size_t wanted = std::min(std::size_t(std::max(jobs, 1)), sources.size());
    std::vector<std::unique_ptr<core::SaveImage>> images;
    do {
        try {
            images.push_back(std::make_unique<core::SaveImage>());
        } catch (const std::bad_alloc&) {
            break;
        }
    } while (images.size() < wanted);
    if (images.empty()) throw AppError(notEnoughMemoryMessage());
    const auto oneJob = [&] {
        for (const RowSource& source : sources)
            if (!take(rowOf(source, *images.front()))) return;
    };
    if (images.size() == 1) return oneJob();

    RowSlots made(images.size() * kRowsAheadPerJob);
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> workers;
    for (const std::unique_ptr<core::SaveImage>& image : images) {
        try {
            workers.emplace_back([&, image = image.get()] {
                try {
                    for (std::size_t i = next++; i < sources.size() && made.begin(i); i = next++)
                        made.put(i, rowOf(sources[i], *image));
                } catch (...) {
                    made.fail(std::current_exception());
                }
            });
        } catch (const std::system_error&) {  // no thread to be had: fewer jobs
            break;
        }
    }
    if (workers.empty()) return oneJob();
    std::exception_ptr takeError;
    try {
        for (std::size_t i = 0; i < sources.size(); ++i) {
            std::optional<core::ReportRow> row = made.take(i);
            if (!row || !take(std::move(*row))) break;
        }
    } catch (...) {  // take failed (out of memory): the jobs end before it goes on
        takeError = std::current_exception();
    }
    made.stop();
    for (std::thread& worker : workers)
        worker.join();
    if (takeError) std::rethrow_exception(takeError);
    if (const std::exception_ptr error = made.error()) std::rethrow_exception(error);
}

int availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

}  // namespace vexmoor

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
#include "app/common/AppError.h"

namespace vexmoor {

namespace {

// The rows made so far, by position; the threads that make them and the one that takes
// them in order meet here.
class RowSlots {
  public:
    explicit RowSlots(qsizetype count) : rows_(std::size_t(count)) {}

    void put(std::size_t index, core::ReportRow row) {
        {
            const std::lock_guard lock(mutex_);
            rows_[index] = std::move(row);
        }
        ready_.notify_all();
    }

    void fail(std::exception_ptr error) {
        {
            const std::lock_guard lock(mutex_);
            if (!error_) error_ = error;
        }
        ready_.notify_all();
    }

    // Waits for the row at index; none when a thread failed (error() says how).
    std::optional<core::ReportRow> take(std::size_t index) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return rows_[index].has_value() || error_; });
        if (error_) return std::nullopt;
        std::optional<core::ReportRow> row = std::move(rows_[index]);
        rows_[index].reset();
        return row;
    }

    std::exception_ptr error() {
        const std::lock_guard lock(mutex_);
        return error_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<std::optional<core::ReportRow>> rows_;
    std::exception_ptr error_;
};

}  // namespace

void makeRowsInOrder(
    const QList<RowSource>& sources, int jobs,
    const std::function<core::ReportRow(const QByteArray&, core::SaveImage&)>& load,
    const std::function<bool(core::ReportRow)>& take) {
    const auto rowOf = [&](const RowSource& source, core::SaveImage& image) {
        return source.known ? *source.known : load(source.file, image);
    };
    // Every job's image is taken before any job starts, as many as the process may map;
    // a job whose image or thread is refused is left out, the rows are the same.
    const qsizetype wanted = std::min<qsizetype>(std::max(jobs, 1), sources.size());
    std::vector<std::unique_ptr<core::SaveImage>> images;
    do {
        try {
            images.push_back(std::make_unique<core::SaveImage>());
        } catch (const std::bad_alloc&) {
            break;
        }
    } while (qsizetype(images.size()) < wanted);
    if (images.empty()) throw AppError(notEnoughMemoryMessage());
    const auto oneJob = [&] {
        for (const RowSource& source : sources)
            if (!take(rowOf(source, *images.front()))) return;
    };
    if (images.size() == 1) return oneJob();

    RowSlots made(sources.size());
    std::atomic<qsizetype> next = 0;
    std::atomic<bool> stop = false;
    std::vector<std::thread> workers;
    for (const std::unique_ptr<core::SaveImage>& image : images) {
        try {
            workers.emplace_back([&, image = image.get()] {
                try {
                    for (qsizetype i = next++; i < sources.size() && !stop; i = next++)
                        made.put(std::size_t(i), rowOf(sources[i], *image));
                } catch (...) {
                    stop = true;
                    made.fail(std::current_exception());
                }
            });
        } catch (const std::system_error&) {  // no thread to be had: fewer jobs
            break;
        }
    }
    if (workers.empty()) return oneJob();
    for (qsizetype i = 0; i < sources.size(); ++i) {
        std::optional<core::ReportRow> row = made.take(std::size_t(i));
        if (!row || !take(std::move(*row))) break;
    }
    stop = true;
    for (std::thread& worker : workers)
        worker.join();
    if (const std::exception_ptr error = made.error()) std::rethrow_exception(error);
}

int availableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

}  // namespace vexmoor

// The yardstick of the whole-process expand benchmark: reads a compressed save, decodes it
// with StormLib's explode and stores the result as safely as `vexmoor expand` does (a new
// file beside the target, its data synced, renamed over the target, the folder synced).
// Nothing else: no checks of the target, no messages beyond a failure's.
//
//   storm_expand IN OUT
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The pklib entry point exported by libstorm (StormLib's pklib.h is not installed).
extern "C" unsigned int explode(unsigned int (*read_buf)(char* buf, unsigned int* size,
                                                         void* param),
                                void (*write_buf)(char* buf, unsigned int* size, void* param),
                                char* work_buf, void* param);

namespace {

constexpr std::size_t kOutputCapacity = 12'000'001;
constexpr std::size_t kWorkSize = 256 * 1024;

struct Streams {
    const char* in;
    std::size_t inSize;
    std::size_t inPos;
    char* out;
    std::size_t outLen;
};

unsigned int readInput(char* buf, unsigned int* size, void* param) {
    auto* s = static_cast<Streams*>(param);
    std::size_t n = s->inSize - s->inPos;
    if (n > *size) n = *size;
    std::memcpy(buf, s->in + s->inPos, n);
    s->inPos += n;
    return unsigned(n);
}

void writeOutput(char* buf, unsigned int* size, void* param) {
    auto* s = static_cast<Streams*>(param);
    std::size_t n = kOutputCapacity - s->outLen;
    if (n > *size) n = *size;
    std::memcpy(s->out + s->outLen, buf, n);
    s->outLen += n;
}

[[noreturn]] void fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: storm_expand IN OUT\n");
        return 2;
    }
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (in < 0 || fstat(in, &info) != 0) fail(argv[1]);
    char* input = static_cast<char*>(std::malloc(std::size_t(info.st_size) + 1));
    char* output = static_cast<char*>(std::malloc(kOutputCapacity));
    char* work = static_cast<char*>(std::malloc(kWorkSize));
    if (input == nullptr || output == nullptr || work == nullptr) fail("malloc");
    std::size_t done = 0;
    while (done < std::size_t(info.st_size)) {
        const ssize_t got = read(in, input + done, std::size_t(info.st_size) - done);
        if (got <= 0) fail(argv[1]);
        done += std::size_t(got);
    }
    close(in);

    Streams streams{input, done, 0, output, 0};
    if (explode(readInput, writeOutput, work, &streams) != 0) {
        std::fprintf(stderr, "storm_expand: StormLib cannot decode %s\n", argv[1]);
        return 1;
    }

    const std::string target = argv[2];
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash);
    const std::string temporary = target + ".storm-expand.tmp";
    const int out = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) fail(temporary.c_str());
    for (std::size_t written = 0; written < streams.outLen;) {
        const ssize_t n = write(out, output + written, streams.outLen - written);
        if (n <= 0) fail(temporary.c_str());
        written += std::size_t(n);
    }
    if (fsync(out) != 0 || close(out) != 0) fail(temporary.c_str());
    if (rename(temporary.c_str(), target.c_str()) != 0) fail(argv[2]);
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || fsync(dir) != 0 || close(dir) != 0) fail(folder.c_str());
    return 0;
}

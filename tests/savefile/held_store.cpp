// held_store SOURCE OUT: loads SOURCE and stores it to OUT, as `vexmoor expand` does, but
// holds the store before its first write: it writes a byte to descriptor 3 and goes on once
// it reads one from descriptor 4. Lets a test put another store beside one that is in the
// middle of writing, in another process or PID namespace. Exit 0 when stored, 3 (with the
// message on stderr) when not.
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "common/AppError.h"
#include "core/format/SaveImage.h"
#include "savefile/SaveFiles.h"
#include "savefile/SystemCalls.h"

namespace {

class HeldAtFirstWrite : public vexmoor::SystemCalls {
  public:
    ssize_t write(int fd, const void* buffer, size_t count) override {
        if (first_) {
            first_ = false;
            char byte = 'r';
            if (::write(3, &byte, 1) != 1 || ::read(4, &byte, 1) != 1) ::_exit(4);
        }
        return SystemCalls::write(fd, buffer, count);
    }

  private:
    bool first_ = true;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: held_store SOURCE OUT\n", stderr);
        return 2;
    }
    try {
        vexmoor::core::SaveImage image;
        vexmoor::LoadSaveFile(image, argv[1]);
        HeldAtFirstWrite calls;
        vexmoor::StoreSaveFile(image, argv[2], calls);
        return 0;
    } catch (const vexmoor::AppError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 3;
}

// `vexmoor report` on arbitrary files, as a table, as JSON and as CSV: it may report an
// error for the file, but must never crash.
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/cli/ReportCommand.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reports themselves are of no interest here.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir dir;
    if (size == 0) return 0;
    const QString path = dir.filePath("fuzzed.sav");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) std::abort();
    file.write(reinterpret_cast<const char*>(data) + 1, qint64(size - 1));
    file.close();
    const char* formats[] = {"--json", "--csv", "--days=30"};  // the first byte picks one
    const int status = vexmoor::report({"report", formats[data[0] % 3], QFile::encodeName(path)});
    if (status != 0 && status != 1) std::abort();
    return 0;
}

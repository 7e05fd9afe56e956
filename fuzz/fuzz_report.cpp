// `vexmoor report` on arbitrary files, as a table, as JSON, as CSV, as a series and with a
// competition's profile: it may report an error for the file, but must never crash.
#include <QByteArray>
#include <QFile>
#include <QList>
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
    // The first byte picks the form: JSON, CSV, the table, a series, a competition's profile.
    static const QString profile = [] {
        const QString at = dir.filePath("profile.json");
        QFile file(at);
        if (!file.open(QIODevice::WriteOnly)) std::abort();
        file.write(
            R"({"name": "cup", "version": "24.10", "difficulty": "Deity", "minPlayers": 8})");
        return at;
    }();
    const QList<QList<QByteArray>> forms = {{"--json"},
                                            {"--csv"},
                                            {"--days=30"},
                                            {"--series", "--csv"},
                                            {"--profile", QFile::encodeName(profile), "--json"}};
    QList<QByteArray> arguments = {"report"};
    arguments += forms[data[0] % forms.size()];
    arguments += QFile::encodeName(path);
    const int status = vexmoor::report(arguments);
    if (status != 0 && status != 1) std::abort();
    return 0;
}

// The whole analysis on arbitrary images: small ones, and full 12,000,001-byte ones whose
// last bytes come from the input (so records sit at the very end of the buffer), each
// loaded right after a longer image and in a session with another history. The results
// must not depend on what earlier images left behind, and the one-pass search must agree
// with a plain scan.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "AppError.h"
#include "HeadlessAnalysis.h"
#include "LoadSequence.h"
#include "Regional.h"
#include "SaveImage.h"
#include "TagSearch.h"

using namespace vexmoor;

namespace {

struct Session {
    Regional regional = Regional::fromLocale(QLocale::c());
    SaveImage image;
    HeadlessAnalysis headless{image, regional, "30", "1.5", "30"};

    QString outcome(const QByteArray& bytes) {
        QString error;
        try {
            image.readBytes(QStringLiteral("fuzzed"),
                            reinterpret_cast<const std::uint8_t*>(bytes.constData()), bytes.size(),
                            0);
            analyseRead(image, headless.stats, headless.view, headless.analysis);
        } catch (const AppError& e) {
            error = e.message();
        }
        QStringList parts{error};
        const MemoryFormView& view = headless.view;
        for (int f = 0; f <= int(EditField::Edit10); ++f)
            parts << view.text(EditField(f));
        parts << QString::number(view.isChecked()) << QString::number(int(view.light()));
        return parts.join('|');
    }
};

std::int32_t plainScan(const QByteArray& image, const char* tag, const std::int32_t* value) {
    const QByteArray padded = image + QByteArray(16, '\0');
    const std::int32_t n = std::int32_t(std::strlen(tag));
    for (std::int32_t p = 0; p < image.size(); ++p) {
        if (std::memcmp(padded.constData() + p, tag, n) != 0) continue;
        std::int32_t found = 0;
        std::memcpy(&found, padded.constData() + p + n, 4);
        if (value == nullptr || found == *value) return p;
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Session reused, other;  // two histories of earlier images
    if (size == 0) return 0;
    QByteArray image(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const bool atTheEnd = data[0] == 0xFF && image.size() < kDataBufSize;
    if (atTheEnd) image = QByteArray(kDataBufSize - image.size(), 'x') + image;

    const QString outcome = other.outcome(image);
    if (!atTheEnd) {  // a longer image full of records first, then this one
        QByteArray stale(image.size() + 4096, '\0');
        for (qsizetype at = 0; at + 8 <= stale.size(); at += 8)
            std::memcpy(stale.data() + at, "GAMERPLS", 8);
        reused.outcome(stale);
        if (reused.outcome(image) != outcome) std::abort();
        const std::uint8_t* after = reused.image.dataBuf() + reused.image.dataSize();
        for (qsizetype i = 0; i < stale.size() - reused.image.dataSize() + kGuardBytes; ++i)
            if (after[i] != 0) std::abort();  // nothing of the longer image is left
    }

    // A plain-file image is searched exactly as a byte-by-byte scan finds.
    if (!atTheEnd && (image.size() < 2 || image[0] != 0 || image[1] != 6)) {
        const std::int32_t values[] = {848, 300, 798};
        for (const std::int32_t& v : values)
            if (FindStrInt(other.image, "GAME", v, 0) != plainScan(image, "GAME", &v)) std::abort();
        if (FindStr(other.image, "RPLS", 0) != plainScan(image, "RPLS", nullptr)) std::abort();
    }
    return 0;
}

#pragma once

#include <gtest/gtest.h>
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include "FilePath.h"
#include "LoadSequence.h"
#include "MemoryFormView.h"
#include "Regional.h"
#include "SaveAnalysis.h"
#include "SaveImage.h"
#include "SaveStats.h"

namespace vexmoor::testing {

inline Regional commaRegional() {
    return Regional::fromLocale(QLocale(QLocale::German));
}
inline Regional pointRegional() {
    return Regional::fromLocale(QLocale(QLocale::English));
}

// Counts the evaluations that reached the light.
class CountingView : public MemoryFormView {
  public:
    using MemoryFormView::MemoryFormView;
    void setLight(LightColor color) override {
        ++evaluations;
        MemoryFormView::setLight(color);
    }
    int evaluations = 0;
};

// The analysis wired as the window wires it, on a view held in memory, with the initial
// parameter texts under the given separator.
struct Analysed {
    explicit Analysed(const Regional& r = commaRegional())
        : regional(r), view("30", QString("1") + r.decimalSeparator + "5", "30") {
        view.onCheckBoxClick([this] { analysis.Edit6Exit(); });
    }

    // Loads bytes as the "Load File" button does.
    void load(const QByteArray& bytes) {
        const QString path = dir.filePath(QStringLiteral("save%1.sav").arg(++files));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        loadAndAnalyse(nativePath(path), image, stats, view, analysis);
    }

    QString text(EditField field) const { return view.text(field); }

    QTemporaryDir dir;
    int files = 0;
    Regional regional;
    SaveImage image;
    SaveStats stats;
    CountingView view;
    SaveAnalysis analysis{image, stats, view, regional};
};

}  // namespace vexmoor::testing

#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace vexmoor {

// The modal dialogs of the window, behind an interface so that tests can answer them. The
// file dialogs list every file (no file-type filter); a cancel gives no path.
class FileDialogs {
  public:
    virtual ~FileDialogs() = default;

    // "Load File": starts at proposed (the path last chosen, or empty). Any name may be
    // confirmed, existing or not; the load reports a file that cannot be read.
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& proposed) = 0;

    // "Save File": starts at proposed; replaces an existing file without asking. The
    // dialog offers defaultSuffix; the window appends it to a name confirmed without an
    // extension (withDefaultSuffix) whatever the dialog did.
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& proposed,
                                                const QString& defaultSuffix) = 0;

    // A yes-or-no question before a store that may lose data; true for yes.
    virtual bool confirm(QWidget* parent, const QString& question) = 0;

    // "Watch folder…": an existing folder, starting at proposed (or where the dialog likes).
    virtual std::optional<QString> folderName(QWidget* parent, const QString& proposed) = 0;
};

// The toolkit's own dialogs.
class QtFileDialogs : public FileDialogs {
  public:
    std::optional<QString> openFileName(QWidget* parent, const QString& proposed) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& proposed,
                                        const QString& defaultSuffix) override;
    bool confirm(QWidget* parent, const QString& question) override;
    std::optional<QString> folderName(QWidget* parent, const QString& proposed) override;
};

// path with "." and defaultSuffix appended when its file name has no extension at all
// ("copy" gives "copy.SAV"; "copy.sav", "copy." and ".hidden" stay as they are).
QString withDefaultSuffix(const QString& path, const QString& defaultSuffix);

}  // namespace vexmoor

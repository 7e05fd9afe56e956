#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/window/FormFields.h"
#include "core/format/SaveImage.h"
#include "core/format/SaveIntegrity.h"
#include "core/judge/ReloadControl.h"
#include "core/report/Lamp.h"
#include "core/report/SeriesRows.h"

class QAction;
class QLabel;
class QMenu;

namespace Ui {
class Form1;
}

namespace vexmoor {

class DetailsPanel;
class ErrorReporter;
class FileDialogs;
class FolderWatcher;

// The main window `Form1`: loads a save, shows its statistics from the core's analysis
// and judges its reloads with the core's reload control, on the controls of Form1.ui.
//
// Every handler runs to its end or to the first error, which ends it where it occurs and
// is shown in the error box; what was written before stays. Where the program itself sets
// the edited mark (cleared at a load, ticked for a marked save) the box's signal is held
// back and the evaluation a click would cause runs right there, so its error ends the load.
//
// Outside the form, from its context menu: "Details", a panel below the form with the
// referee's facts of the save (the window grows by it and shrinks back when it closes), and
// "Watch folder…", which loads the newest save of a folder each time one settles there.
class MainWindow : public QWidget {
    Q_OBJECT

  public:
    MainWindow(FileDialogs& dialogs, ErrorReporter& errors, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The load sequence after the open dialog has confirmed path: the dialog proposes path
    // next time. Used by "Load File", by a file named on the command line and by a drop.
    void openFile(const QString& path);
    // A file named when the program starts, perhaps relative: loaded as openFile does.
    void openFromCommandLine(const QString& argument);

  protected:
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Event handlers: "Load File", "Save File", and a parameter edited or left or the
    // edited mark toggled by the user.
    void Button1Click();
    void Button2Click();
    void Edit6Exit();

    // Runs one handler's work and shows its error, if any, in the error box.
    template <typename Work>
    void runHandler(Work&& work);
    // Runs work and gives its error's message, none when it succeeded.
    template <typename Work>
    std::optional<QString> failureOf(Work&& work);
    void showError(const QString& message);

    // The load: read the file (nothing changes if that fails), forget the playing time,
    // clear the mark, make the file the image, show its path (as shown) and date, show the save.
    void loadFile(const QByteArray& file, const QString& shown);
    // The statistics of the image, written in the order the evaluation at the tick of the
    // mark depends on, then the reloads judged.
    void showSave();
    // Judges the reloads with the parameters on show, then writes the allowance and the light.
    void evaluateReloads();
    // The program sets the edited mark: a change of state is judged at once, as a click is.
    void setEditedMark(bool edited);
    // The light's colour and words: a colour only for a whole save judged (core/report/Lamp.h).
    void showLamp(const core::Lamp& lamp);
    // The line below the form for a file that is not a whole save, and a light without a
    // colour; hidden for one that is whole.
    void showIntegrity(core::Integrity integrity);
    // "Save File" over the file the image was loaded from, when the image leaves out part
    // of it (a cut or damaged stream, bytes after its end): true when the user agrees.
    bool mayReplaceSource(const QByteArray& target);

    // The context menu's items, with their shortcuts; menu shows them after its own.
    void createMenuActions();
    void showContextMenu(QMenu& menu, const QPoint& globalPosition);
    // Opens or closes the details below the form; the form keeps its size and place.
    void showDetails(bool open);
    // The window as tall as the form's area (formHeight) and what is shown below it (the line
    // of a save that is not whole, the details).
    void fitBelowForm(int formHeight);
    // The form's area as the window was last fitted: the window without what is below it.
    int formAreaHeight() const;

    // "Watch folder…" checked: a folder chosen, the watch started; unchecked: stopped.
    void watchToggled(bool watch);
    void watchAnotherFolder();
    // Starts watching the chosen folder in place of the current watch; false on a cancel or
    // an error (shown in the error box), which leaves the current watch as it was.
    bool chooseWatchedFolder();
    void stopWatching();
    void watchedFolderLost(const QString& message);
    // A save settled in the watched folder: loaded as "Load File" loads it, one at a time,
    // the newest that settled meanwhile next.
    void loadSettledSave(const QByteArray& path);
    void showWatchStatus();
    // The series of the watched folder, begun with the saves there (read, not shown).
    void startSeries(const QList<QByteArray>& saves);
    // The loaded save as the next of the watched folder's series, in Details.
    void showSeriesPlace(const QByteArray& file);
    // The three parameters as the fields hold them, or the initial ones while a field
    // holds no number.
    core::ReloadParameters parametersOrInitial() const;

    std::string decimalSeparator() const;
    void applyLook();
    void colorParameters();
    void nameFields();

    std::unique_ptr<Ui::Form1> ui_;
    FormFields fields_{};
    FileDialogs& dialogs_;
    ErrorReporter& errors_;
    core::SaveImage image_;
    // What the reload control judges besides the parameters and the mark. A load forgets
    // the playing time before it clears the mark, and the reloads only when the analysis
    // replaces them: an evaluation at the clear or at the tick judges the previous reloads.
    std::int32_t playSeconds_ = 0;
    std::int32_t reloads_ = 0;
    // OpenDialog1's file name: the path last confirmed for loading.
    QString openFileName_;
    // The file the image was loaded from and whether it is a whole save.
    QByteArray loadedFrom_;
    core::Integrity integrity_ = core::Integrity::Ok;
    QLabel* integrityWarning_ = nullptr;

    DetailsPanel* details_ = nullptr;
    QAction* detailsAction_ = nullptr;
    QAction* watchAction_ = nullptr;
    QAction* otherFolderAction_ = nullptr;
    QString formTitle_;
    int belowFormHeight_ = 0;  // of what was shown below the form at the last fit

    // The watch, while there is one: its folder as chosen, the last save it loaded and that
    // save's file time, and the save waiting while one is being loaded.
    QPointer<FolderWatcher> watcher_;
    QString watchedFolder_;
    QString lastWatchedSave_;
    std::int64_t lastWatchedTime_ = 0;
    QByteArray nextSettledSave_;
    bool loadingSettledSave_ = false;
    // The watched folder as one game: the saves there when the watch began, then each
    // loaded from it. Details shows a save's place while the folder holds one game.
    std::optional<core::SeriesLog> series_;
};

}  // namespace vexmoor

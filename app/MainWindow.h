#pragma once

#include <QWidget>
#include <array>
#include <exception>
#include <memory>

#include "FormView.h"
#include "Regional.h"
#include "SaveAnalysis.h"
#include "SaveImage.h"
#include "SaveStats.h"

class QCheckBox;
class QFrame;
class QLineEdit;

namespace Ui {
class Form1;
}

namespace vexmoor {

class ErrorReporter;
class FileDialogs;

// The main window `Form1`: the loaded save, its statistics and the reload control, shown
// and driven through the controls of Form1.ui. The window is also the FormView through
// which the analysis reads the parameters and writes its results.
class MainWindow : public QWidget, public FormView {
    Q_OBJECT

  public:
    MainWindow(FileDialogs& dialogs, ErrorReporter& errors, QWidget* parent = nullptr);
    ~MainWindow() override;

    // FormView.
    QString text(EditField field) const override;
    void setText(EditField field, const QString& text) override;
    bool isChecked() const override;
    void setChecked(bool checked) override;
    void setLight(LightColor color) override;

    // The load sequence after the open dialog has confirmed path: the dialog proposes path
    // next time. Used by "Load File", by a file named on the command line and by a drop.
    void openFile(const QString& path);
    // A file named when the program starts, perhaps relative: loaded as openFile does.
    void openFromCommandLine(const QString& argument);

    // Event handlers.
    void Button1Click();
    void Button2Click();
    void Edit6Exit();

    const SaveImage& image() const { return image_; }
    const Regional& regional() const { return regional_; }

  protected:
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Runs one handler's work; an error ends it and is shown in the error box, or, while
    // the program itself changes a control (setText, setChecked), is handed back to that
    // caller so that it ends the outer handler instead.
    template <typename Work>
    void runHandler(Work&& work);
    // Changes a control from the program; the handler this raises runs nested, and its
    // error is thrown again here.
    template <typename Change>
    void changeNested(Change&& change);
    void loadFile(const QString& path);
    void showError(const QString& message);
    void refreshRegional();
    void applyLook();
    void colorParameters();
    void nameFields();
    void describeLight(LightColor color);
    QLineEdit* edit(EditField field) const;

    std::unique_ptr<Ui::Form1> ui_;
    std::array<QLineEdit*, 10> edits_{};
    FileDialogs& dialogs_;
    ErrorReporter& errors_;
    SaveImage image_;
    SaveStats stats_;
    Regional regional_;
    SaveAnalysis analysis_;
    // OpenDialog1's file name: the path last confirmed for loading.
    QString openFileName_;
    // Set while the program changes a control itself: where a nested handler's error goes.
    std::exception_ptr* nestedFailure_ = nullptr;
};

}  // namespace vexmoor

#include "MainWindow.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMimeData>
#include <QUrl>
#include <utility>

#include <sys/stat.h>

#include "AppError.h"
#include "ErrorReporter.h"
#include "FileDateText.h"
#include "FileDialogs.h"
#include "FilePath.h"
#include "LoadSequence.h"
#include "SaveFiles.h"
#include "TextContrast.h"
#include "ui_Form1.h"

namespace vexmoor {

namespace {

constexpr char kDefaultSaveSuffix[] = "SAV";

// The designed fonts, in pixels: "MS Sans Serif" for the window and "Courier New" bold
// for the result fields, both 11 pixels high. Where they are missing (Linux), metric
// look-alikes stand in.
void installFontSubstitutes() {
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                                QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Courier New"), {QStringLiteral("Liberation Mono"),
                                                               QStringLiteral("DejaVu Sans Mono")});
}

QFont windowFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

QFont resultFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

// The banner's own colour, pale yellow whatever the desktop theme.
const QColor kBannerColor(255, 255, 128);

QColor lightColor(LightColor color) {
    switch (color) {
        case LightColor::Red:
            return QColor(255, 0, 0);
        case LightColor::Yellow:
            return QColor(255, 255, 0);
        case LightColor::Green:
            return QColor(0, 128, 0);
        case LightColor::ButtonFace:
            break;
    }
    return {};
}

}  // namespace

MainWindow::MainWindow(FileDialogs& dialogs, ErrorReporter& errors, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::Form1>()),
      dialogs_(dialogs),
      errors_(errors),
      regional_(Regional::fromLocale(QLocale())),
      analysis_(image_, stats_, *this, regional_) {
    ui_->setupUi(this);
    edits_ = {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4, ui_->Edit5,
              ui_->Edit6, ui_->Edit7, ui_->Edit8, ui_->Edit9, ui_->Edit10};
    refreshRegional();
    applyLook();
    move(283, 121);
    // The form is laid out left to right with English and Russian captions; a right-to-left
    // language of the dialogs must not mirror it.
    setLayoutDirection(Qt::LeftToRight);

    // The stored parameters, in place before any handler is attached: one and a half
    // sessions a day is written with the decimal separator that the field is read with.
    ui_->Edit6->setText(QStringLiteral("30"));
    ui_->Edit7->setText(u'1' + regional_.decimalSeparator + u'5');
    ui_->Edit8->setText(QStringLiteral("30"));

    connect(ui_->Button1, &QPushButton::clicked, this, &MainWindow::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &MainWindow::Button2Click);
    for (QLineEdit* parameter : {ui_->Edit6, ui_->Edit7, ui_->Edit8}) {
        connect(parameter, &QLineEdit::textChanged, this, &MainWindow::Edit6Exit);
        parameter->installEventFilter(this);
    }
    connect(ui_->CheckBox1, &QCheckBox::toggled, this, &MainWindow::Edit6Exit);
}

MainWindow::~MainWindow() {
    // The controls are taken down after this part of the window: no handler may run then.
    for (QObject* control : findChildren<QObject*>()) {
        control->removeEventFilter(this);
        control->disconnect(this);
    }
}

void MainWindow::applyLook() {
    installFontSubstitutes();
    setFont(windowFont());
    for (QLineEdit* result :
         {ui_->Edit1, ui_->Edit2, ui_->Edit3, ui_->Edit4, ui_->Edit5, ui_->Edit9})
        result->setFont(resultFont());

    // The banner keeps its colour under any theme, so it brings its own text colour: a
    // dark theme's light text would not read on pale yellow.
    QPalette banner = ui_->Label1->palette();
    banner.setColor(QPalette::Window, kBannerColor);
    banner.setColor(QPalette::WindowText, readableTextOn(kBannerColor));
    ui_->Label1->setPalette(banner);
    ui_->Label1->setAutoFillBackground(true);
    colorParameters();

    // The light fills with the button colour, which setLight replaces.
    ui_->Panel1->setBackgroundRole(QPalette::Button);
    ui_->Panel1->setAutoFillBackground(true);
    describeLight(LightColor::ButtonFace);
    nameFields();

    // A file dropped anywhere on the window is loaded; the fields take no drops of text.
    setAcceptDrops(true);
    for (QLineEdit* field : findChildren<QLineEdit*>())
        field->setAcceptDrops(false);
}

void MainWindow::colorParameters() {
    // The parameters are written in the hot-track (link) colour: the blue text fields the
    // banner speaks of. Their background is the theme's, so the blue is one that reads on it.
    const QPalette& theme = palette();
    const QColor blue = readableBlue(theme.color(QPalette::Link), theme.color(QPalette::Base));
    for (QLineEdit* parameter : {ui_->Edit6, ui_->Edit7, ui_->Edit8}) {
        QPalette colored = parameter->palette();
        colored.setColor(QPalette::Text, blue);
        parameter->setPalette(colored);
    }
}

void MainWindow::nameFields() {
    // Screen readers name a field after its label; without these, the fields of the group
    // would all be called by the group's title and the result fields by nothing. A unit
    // beside a field ("days") describes it.
    struct Caption {
        QWidget* field;
        QLabel* label;
        QLabel* unit;
    };
    const Caption captions[] = {
        {ui_->Edit1, ui_->Label2, nullptr},   {ui_->Edit2, ui_->Label3, nullptr},
        {ui_->Edit3, ui_->Label4, nullptr},   {ui_->Edit4, ui_->Label5, nullptr},
        {ui_->Edit9, ui_->Label11, nullptr},  {ui_->CheckBox1, ui_->Label13, nullptr},
        {ui_->Edit12, ui_->Label14, nullptr}, {ui_->Edit6, ui_->Label6, ui_->Label7},
        {ui_->Edit7, ui_->Label8, nullptr},   {ui_->Edit8, ui_->Label9, ui_->Label10},
        {ui_->Edit10, ui_->Label12, nullptr},
    };
    for (const Caption& caption : captions) {
        caption.label->setBuddy(caption.field);
        caption.field->setAccessibleName(caption.label->text().simplified());
        if (caption.unit)
            caption.field->setAccessibleDescription(caption.unit->text().simplified());
    }
    // The two fields without a label of their own.
    ui_->Edit5->setAccessibleName(QStringLiteral("Year of the current turn (Год текущего хода)"));
    ui_->Edit11->setAccessibleName(QStringLiteral("Path of the loaded file (Путь к файлу)"));
}

void MainWindow::refreshRegional() {
    regional_ = Regional::fromLocale(locale());
}

QLineEdit* MainWindow::edit(EditField field) const {
    return edits_.at(static_cast<std::size_t>(field));
}

QString MainWindow::text(EditField field) const {
    return edit(field)->text();
}

void MainWindow::setText(EditField field, const QString& text) {
    QLineEdit* target = edit(field);
    if (target->text() == text) return;
    changeNested([&] { target->setText(text); });
}

bool MainWindow::isChecked() const {
    return ui_->CheckBox1->isChecked();
}

void MainWindow::setChecked(bool checked) {
    if (ui_->CheckBox1->isChecked() == checked) return;
    changeNested([&] { ui_->CheckBox1->setChecked(checked); });
}

void MainWindow::setLight(LightColor color) {
    QFrame* light = ui_->Panel1;
    if (color == LightColor::ButtonFace) {
        light->setPalette(QPalette());
    } else {
        // A fixed colour brings its own text colour, as the banner does.
        QPalette palette = light->palette();
        palette.setColor(QPalette::Button, lightColor(color));
        palette.setColor(QPalette::WindowText, readableTextOn(lightColor(color)));
        light->setPalette(palette);
    }
    describeLight(color);
}

void MainWindow::describeLight(LightColor color) {
    // The colour in words, for those who cannot tell red from green and for screen
    // readers, which hear the light's name.
    QString colorName = QStringLiteral("not lit"), words;
    switch (color) {
        case LightColor::Green:
            colorName = QStringLiteral("green");
            words = QStringLiteral("Reloads within the allowance");
            break;
        case LightColor::Yellow:
            colorName = QStringLiteral("yellow");
            words = QStringLiteral("Close to the allowance");
            break;
        case LightColor::Red:
            colorName = QStringLiteral("red");
            words = isChecked() ? QStringLiteral("Edited with C3MT")
                                : QStringLiteral("Over the allowance");
            break;
        case LightColor::ButtonFace:
            break;
    }
    QFrame* light = ui_->Panel1;
    light->setToolTip(words);
    light->setAccessibleDescription(words);
    QString name = QStringLiteral("Reload light: ") + colorName;
    if (!words.isEmpty()) name += QStringLiteral(" — ") + words.front().toLower() + words.mid(1);
    light->setAccessibleName(name);
}

template <typename Work>
void MainWindow::runHandler(Work&& work) {
    if (nestedFailure_) {
        try {
            work();
        } catch (...) {
            if (!*nestedFailure_) *nestedFailure_ = std::current_exception();
        }
        return;
    }
    try {
        work();
    } catch (const AppError& error) {
        showError(error.message());
    } catch (const std::exception& error) {
        showError(QString::fromLocal8Bit(error.what()));
    }
}

template <typename Change>
void MainWindow::changeNested(Change&& change) {
    std::exception_ptr failure;
    std::exception_ptr* const outer = std::exchange(nestedFailure_, &failure);
    change();
    nestedFailure_ = outer;
    if (failure) std::rethrow_exception(failure);
}

void MainWindow::showError(const QString& message) {
    errors_.showError(this, errorBoxText(message));
}

void MainWindow::Edit6Exit() {
    runHandler([this] { analysis_.Edit6Exit(); });
}

void MainWindow::Button1Click() {
    const std::optional<QString> path = dialogs_.openFileName(this, openFileName_);
    if (path) openFile(*path);
}

void MainWindow::openFile(const QString& path) {
    openFileName_ = path;
    runHandler([&] { loadFile(path); });
}

void MainWindow::openFromCommandLine(const QString& argument) {
    openFile(QFileInfo(argument).absoluteFilePath());
}

void MainWindow::loadFile(const QString& path) {
    loadAndAnalyse(nativePath(path), image_, stats_, *this, analysis_, [&] {
        // A long path shows its end, the file's name; the date shows its start, the day,
        // and the time as far as it fits.
        ui_->Edit11->setText(path);
        ui_->Edit11->end(false);
        ui_->Edit12->setText(fileDateText(image_.fileTime(), regional_.locale));
        ui_->Edit12->home(false);
    });
}

void MainWindow::Button2Click() {
    const QString suffix = QString::fromLatin1(kDefaultSaveSuffix);
    const std::optional<QString> path = dialogs_.saveFileName(this, ui_->Edit11->text(), suffix);
    if (!path) return;
    runHandler([&] {
        const QByteArray target = nativePath(withDefaultSuffix(*path, suffix));
        // Before any load the image is empty: under a new name that gives an empty file,
        // but over an existing one it would only destroy the file.
        struct stat existing;
        if (!image_.hasLoaded() && ::lstat(target.constData(), &existing) == 0)
            throw AppError(QStringLiteral("Cannot save \"%1\": nothing has been loaded, and an "
                                          "existing file is not replaced by an empty one")
                               .arg(displayPath(target)));
        StoreSaveFile(image_, target);
    });
}

void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) refreshRegional();
    // A new desktop theme: the blue of the parameters is chosen again for its background.
    if (event->type() == QEvent::PaletteChange) colorParameters();
    QWidget::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A parameter field losing the focus to another control of the window; the window
    // itself losing activation (a message box, another application) is no exit.
    if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Edit6Exit();
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty()) return;
    event->acceptProposedAction();
    if (urls.size() > 1) {
        showError(QStringLiteral("%1 files were dropped; drop one save file to load it")
                      .arg(urls.size()));
        return;
    }
    const QUrl& url = urls.constFirst();
    if (!url.isLocalFile()) {
        showError(
            QStringLiteral("'%1' is not a file on this computer; drop one save file to load it")
                .arg(url.toDisplayString()));
        return;
    }
    const QString path = QFileInfo(url.toLocalFile()).absoluteFilePath();
    if (QFileInfo(path).isDir()) {
        showError(QStringLiteral("'%1' is a folder; drop one save file to load it").arg(path));
        return;
    }
    openFile(path);
}

}  // namespace vexmoor

#include "app/window/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalBlocker>
#include <QUrl>
#include <string_view>

#include <sys/stat.h>

#include "app/folders/FolderWatcher.h"
#include "app/folders/SameFile.h"
#include "app/window/AppTitle.h"
#include "app/window/DetailsPanel.h"
#include "app/window/ErrorReporter.h"
#include "app/window/FileDateText.h"
#include "app/window/FileDialogs.h"
#include "app/window/GroupBoxFrameStyle.h"
#include "app/window/TextContrast.h"
#include "app/window/WindowFonts.h"
#include "common/AppError.h"
#include "core/format/SaveFacts.h"
#include "core/format/SaveIntegrity.h"
#include "core/report/FactTexts.h"
#include "core/report/FormTexts.h"
#include "core/util/CoreError.h"
#include "core/util/NumberText.h"
#include "savefile/FilePath.h"
#include "savefile/FileTime.h"
#include "savefile/SaveFiles.h"
#include "ui_Form1.h"

namespace vexmoor {

namespace {

constexpr char kDefaultSaveSuffix[] = "SAV";

// The fixed texts of the form: captions, titles and button texts.
QString captionTexts(const QWidget& form) {
    QString texts;
    for (const QLabel* label : form.findChildren<QLabel*>())
        texts += label->text();
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>())
        texts += button->text();
    for (const QGroupBox* group : form.findChildren<QGroupBox*>())
        texts += group->title();
    return texts;
}

// The banner's own colour, pale yellow whatever the desktop theme.
const QColor kBannerColor(255, 255, 128);

QColor lightColor(core::Light light) {
    switch (light) {
        case core::Light::Red:
            return QColor(255, 0, 0);
        case core::Light::Yellow:
            return QColor(255, 255, 0);
        case core::Light::Green:
            return QColor(0, 128, 0);
        case core::Light::None:
            break;
    }
    return {};
}

// Texts cross to and from the core as UTF-8.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

void showText(QLineEdit* field, std::string_view text) {
    field->setText(fromUtf8(text));
}

}  // namespace

MainWindow::MainWindow(FileDialogs& dialogs, ErrorReporter& errors, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::Form1>()), dialogs_(dialogs), errors_(errors) {
    // The designed font is in place before the form is built, so that its controls are laid
    // out once, in that font, and no other font is loaded for them. Fixed captions need no
    // fallback fonts; applyLook checks that the font has all their characters.
    setFont(withoutFallback(windowFont()));
    ui_->setupUi(this);
    fields_ = formFields(*ui_);
    applyLook();
    move(283, 121);
    // The form is laid out left to right with English and Russian captions; a right-to-left
    // language of the dialogs must not mirror it.
    setLayoutDirection(Qt::LeftToRight);

    // The stored parameters, in place before any handler is attached: one and a half
    // sessions a day is written with the decimal separator that the field is read with.
    const core::ParameterTexts stored = core::defaultParameterTexts(decimalSeparator());
    showText(fields_.days, stored.days);
    showText(fields_.sessions, stored.sessionsPerDay);
    showText(fields_.minMinutes, stored.minSessionMinutes);

    // Right below the light, across the window: shown only for a file that is not a whole
    // save, so that the window of a whole one is the form alone. The window grows by it.
    integrityWarning_ = new QLabel(this);
    integrityWarning_->setObjectName(QStringLiteral("IntegrityWarning"));
    integrityWarning_->setWordWrap(true);
    integrityWarning_->setTextFormat(Qt::PlainText);
    integrityWarning_->setContentsMargins(8, 4, 8, 4);
    integrityWarning_->setFont(windowFont());  // "⚠" and the words of both languages
    integrityWarning_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // On the banner's pale yellow, with its own text colour, whatever the theme.
    QPalette warningLook = integrityWarning_->palette();
    warningLook.setColor(QPalette::Window, kBannerColor);
    warningLook.setColor(QPalette::WindowText, readableTextOn(kBannerColor));
    integrityWarning_->setPalette(warningLook);
    integrityWarning_->setAutoFillBackground(true);
    integrityWarning_->hide();
    ui_->FormLayout->addWidget(integrityWarning_);

    // Below the form, closed: the window is the form alone until it opens.
    details_ = new DetailsPanel(this);
    details_->setFont(windowFont());  // names read from the save
    details_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    details_->hide();
    ui_->FormLayout->addWidget(details_);
    formTitle_ = windowTitle();
    createMenuActions();
    // The fields' own menus (copy, paste) carry the window's items too.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        field->installEventFilter(this);

    connect(ui_->Button1, &QPushButton::clicked, this, &MainWindow::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &MainWindow::Button2Click);
    for (QLineEdit* parameter : {fields_.days, fields_.sessions, fields_.minMinutes})
        connect(parameter, &QLineEdit::textChanged, this, &MainWindow::Edit6Exit);
    // A change by the user; the program's own changes go through setEditedMark.
    connect(fields_.edited, &QCheckBox::toggled, this, &MainWindow::Edit6Exit);
}

MainWindow::~MainWindow() {
    // The controls are taken down after this part of the window: no handler may run then.
    if (watcher_) watcher_->disconnect(this);
    for (QObject* control : findChildren<QObject*>()) {
        control->removeEventFilter(this);
        control->disconnect(this);
    }
}

void MainWindow::applyLook() {
    // Captions that the designed font cannot show in full (a look-alike without Cyrillic)
    // are completed from other fonts; so are the texts of a save, the user or the locale
    // where they need it.
    if (!showsEvery(font(), captionTexts(*this))) setFont(windowFont());
    for (QLineEdit* field : {fields_.days, fields_.sessions, fields_.minMinutes, fields_.allowance,
                             fields_.path, fields_.fileDate})
        fallBackWhenNeeded(*field);
    // The results' decimal separator is the locale's, which may be any character.
    for (QLineEdit* result : {fields_.turn, fields_.year, fields_.playTime, fields_.reloads,
                              fields_.sessionTime, fields_.reloadPercent}) {
        result->setFont(withoutFallback(resultFont()));
        fallBackWhenNeeded(*result);
    }

    // The banner keeps its colour under any theme, so it brings its own text colour: a
    // dark theme's light text would not read on pale yellow.
    QPalette banner = ui_->Label1->palette();
    banner.setColor(QPalette::Window, kBannerColor);
    banner.setColor(QPalette::WindowText, readableTextOn(kBannerColor));
    ui_->Label1->setPalette(banner);
    ui_->Label1->setAutoFillBackground(true);
    colorParameters();

    // Fusion's group box frame without loading its image: see GroupBoxFrameStyle. The
    // style is a child of the window, made after the box, so it outlives the box.
    if (GroupBoxFrameStyle::paintsFrameOf(*style())) {
        auto* frameStyle = new GroupBoxFrameStyle;
        frameStyle->setParent(this);
        ui_->GroupBox1->setStyle(frameStyle);
    }

    // The light fills with the button colour, which showLamp replaces.
    fields_.light->setBackgroundRole(QPalette::Button);
    fields_.light->setAutoFillBackground(true);
    showLamp(core::noSaveLamp());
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
    for (QLineEdit* parameter : {fields_.days, fields_.sessions, fields_.minMinutes}) {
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
        {fields_.turn, ui_->Label2, nullptr},
        {fields_.playTime, ui_->Label3, nullptr},
        {fields_.reloads, ui_->Label4, nullptr},
        {fields_.sessionTime, ui_->Label5, nullptr},
        {fields_.reloadPercent, ui_->Label11, nullptr},
        {fields_.edited, ui_->Label13, nullptr},
        {fields_.fileDate, ui_->Label14, nullptr},
        {fields_.days, ui_->Label6, ui_->Label7},
        {fields_.sessions, ui_->Label8, nullptr},
        {fields_.minMinutes, ui_->Label9, ui_->Label10},
        {fields_.allowance, ui_->Label12, nullptr},
    };
    for (const Caption& caption : captions) {
        caption.label->setBuddy(caption.field);
        caption.field->setAccessibleName(caption.label->text().simplified());
        if (caption.unit)
            caption.field->setAccessibleDescription(caption.unit->text().simplified());
    }
    // The two fields without a label of their own.
    fields_.year->setAccessibleName(QStringLiteral("Year of the current turn (Год текущего хода)"));
    fields_.path->setAccessibleName(QStringLiteral("Path of the loaded file (Путь к файлу)"));
}

std::string MainWindow::decimalSeparator() const {
    // The whole separator, which is more than one byte of UTF-8 in some locales.
    const QString separator = locale().decimalPoint();
    return separator.isEmpty() ? std::string(".") : separator.toStdString();
}

template <typename Work>
std::optional<QString> MainWindow::failureOf(Work&& work) {
    try {
        work();
    } catch (const AppError& error) {
        return error.message();
    } catch (const core::CoreError& error) {
        return fromUtf8(error.message());
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    }
    return std::nullopt;
}

template <typename Work>
void MainWindow::runHandler(Work&& work) {
    if (const std::optional<QString> failure = failureOf(std::forward<Work>(work)))
        showError(*failure);
}

void MainWindow::showError(const QString& message) {
    errors_.showError(this, errorBoxText(message));
}

void MainWindow::Edit6Exit() {
    runHandler([this] { evaluateReloads(); });
}

void MainWindow::evaluateReloads() {
    // The first parameter text rejected, or an overflow, ends the run here: the allowance
    // and the light keep what they showed.
    const bool edited = fields_.edited->isChecked();
    const core::ReloadParameters parameters = core::parseReloadParameters(
        fields_.days->text().toStdString(), fields_.sessions->text().toStdString(),
        fields_.minMinutes->text().toStdString(), decimalSeparator());
    const core::ReloadVerdict verdict =
        core::judgeReloads(parameters, playSeconds_, reloads_, edited);
    showText(fields_.allowance, core::IntToStr(verdict.allowance));
    // Only a whole save on show lights up: before any load the allowance is the period's.
    showLamp(image_.hasLoaded() ? core::saveLamp(integrity_, verdict, edited) : core::noSaveLamp());
}

void MainWindow::setEditedMark(bool edited) {
    if (fields_.edited->isChecked() == edited) return;
    {
        const QSignalBlocker programChange(fields_.edited);
        fields_.edited->setChecked(edited);
    }
    evaluateReloads();
}

void MainWindow::showLamp(const core::Lamp& lamp) {
    QFrame* panel = fields_.light;
    const core::Light light = lamp.colour;
    if (light == core::Light::None) {
        panel->setPalette(QPalette());
    } else {
        // A fixed colour brings its own text colour, as the banner does.
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Button, lightColor(light));
        palette.setColor(QPalette::WindowText, readableTextOn(lightColor(light)));
        panel->setPalette(palette);
    }
    // The colour in words, for those who cannot tell red from green and for screen
    // readers, which hear the light's name; without a colour, why there is none, in both
    // languages.
    const QString words =
        light == core::Light::None
            ? QString::fromStdString(core::bilingual(lamp.words.english, lamp.words.russian))
            : fromUtf8(lamp.words.english);
    panel->setToolTip(words);
    panel->setAccessibleDescription(words);
    QString name =
        QStringLiteral("Reload light: ") +
        (light == core::Light::None ? QStringLiteral("not lit") : fromUtf8(core::lightName(light)));
    if (!words.isEmpty()) name += QStringLiteral(" — ") + words.front().toLower() + words.mid(1);
    panel->setAccessibleName(name);
}

void MainWindow::Button1Click() {
    const std::optional<QString> path = dialogs_.openFileName(this, openFileName_);
    if (path) openFile(*path);
}

void MainWindow::openFile(const QString& path) {
    openFileName_ = path;
    runHandler([&] { loadFile(nativePath(path), path); });
}

void MainWindow::openFromCommandLine(const QString& argument) {
    openFile(QFileInfo(argument).absoluteFilePath());
}

void MainWindow::loadFile(const QByteArray& file, const QString& shown) {
    readSaveFile(image_, file);
    playSeconds_ = 0;
    // Clearing a ticked mark judges the previous reloads without playing time; an error
    // there ends the load before the image changes.
    setEditedMark(false);
    image_.commitLoad();
    details_->showSeriesPlace(nullptr);
    // A long path shows its end, the file's name; the date shows its start, the day, and
    // the time as far as it fits.
    fields_.path->setText(shown);
    fields_.path->end(false);
    fields_.fileDate->setText(fileDateText(image_.fileTime(), locale()));
    fields_.fileDate->home(false);
    loadedFrom_ = file;
    showSave();
}

void MainWindow::showSave() {
    const core::SaveReading reading =
        core::readSave(image_.data(), image_.size(), image_.decodeOutcome());
    // The warning stands before anything can fail: it belongs to the image now loaded.
    showIntegrity(reading.integrity);
    details_->showReading(reading);
    fitBelowForm(formAreaHeight());
    const core::SaveFacts& facts = reading.facts;
    // Without a GAME record the turn, time and year are empty: the previous save's must not
    // stay on show.
    const core::FormTexts texts = core::formTexts(facts, decimalSeparator());
    showText(fields_.turn, texts.turn);
    if (facts.gameRecord) playSeconds_ = facts.playSeconds;
    showText(fields_.playTime, texts.playTime);
    showText(fields_.year, texts.year);
    // Ticking the mark judges the new playing time with the previous reloads; an error there
    // ends the load with the reloads, session time and percentage of the previous save on
    // show.
    if (facts.gameRecord && facts.edited) setEditedMark(true);
    reloads_ = facts.reloads;
    showText(fields_.reloads, texts.reloads);
    showText(fields_.sessionTime, texts.sessionTime);
    showText(fields_.reloadPercent, texts.reloadPercent);
    evaluateReloads();
}

void MainWindow::showIntegrity(core::Integrity integrity) {
    integrity_ = integrity;
    const bool whole = integrity == core::Integrity::Ok;
    if (!whole) {
        // The light of the save before is no verdict on this one, even where the evaluation
        // that follows fails.
        const core::Lamp lamp = core::notWholeLamp(integrity);
        showLamp(lamp);
        const QString words =
            QString::fromStdString(core::bilingual(lamp.words.english, lamp.words.russian));
        integrityWarning_->setText(QStringLiteral("⚠ ") + words);
        integrityWarning_->setAccessibleName(QStringLiteral("Warning: ") + words.front().toLower() +
                                             words.mid(1));
    }
    if (whole == integrityWarning_->isHidden()) return;
    const int formHeight = formAreaHeight();
    integrityWarning_->setVisible(!whole);
    fitBelowForm(formHeight);
}

bool MainWindow::mayReplaceSource(const QByteArray& target) {
    if (!image_.hasLoaded() || !core::imageLosesInput(image_.decodeOutcome())) return true;
    if (!sameFile(loadedFrom_, target)) return true;
    return dialogs_.confirm(
        this, QStringLiteral("\"%1\" is not a whole save (%2). Writing it over the file it was "
                             "loaded from keeps only what could be read. Replace the file?")
                  .arg(displayPath(target), fromUtf8(core::integrityText(integrity_))));
}

void MainWindow::Button2Click() {
    const QString suffix = QString::fromLatin1(kDefaultSaveSuffix);
    const std::optional<QString> path = dialogs_.saveFileName(this, fields_.path->text(), suffix);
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
        if (!mayReplaceSource(target)) return;
        StoreSaveFile(image_, target);
    });
}

void MainWindow::changeEvent(QEvent* event) {
    // A new desktop theme: the blue of the parameters is chosen again for its background.
    if (event->type() == QEvent::PaletteChange) colorParameters();
    QWidget::changeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The window's shortcuts win over a field's own keys (Ctrl+D deletes a character on
    // some desktops).
    if (event->type() == QEvent::ShortcutOverride && qobject_cast<QLineEdit*>(watched)) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const QAction* item : actions())
            if (item->isEnabled() && item->shortcut() == pressed) {
                event->ignore();
                return true;
            }
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field) return QWidget::eventFilter(watched, event);
        const std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
        showContextMenu(*menu, static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    // A parameter field losing the focus to another control of the window; the window
    // itself losing activation (a message box, another application) is no exit.
    const bool parameter =
        watched == fields_.days || watched == fields_.sessions || watched == fields_.minMinutes;
    if (parameter && event->type() == QEvent::FocusOut) {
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

void MainWindow::createMenuActions() {
    detailsAction_ = new QAction(QStringLiteral("Details"), this);
    detailsAction_->setObjectName(QStringLiteral("DetailsAction"));
    detailsAction_->setCheckable(true);
    detailsAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    connect(detailsAction_, &QAction::toggled, this, &MainWindow::showDetails);

    watchAction_ = new QAction(QStringLiteral("Watch folder…"), this);
    watchAction_->setObjectName(QStringLiteral("WatchAction"));
    watchAction_->setCheckable(true);
    watchAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_W));
    connect(watchAction_, &QAction::triggered, this, &MainWindow::watchToggled);

    otherFolderAction_ = new QAction(QStringLiteral("Watch another folder…"), this);
    otherFolderAction_->setObjectName(QStringLiteral("WatchAnotherAction"));
    otherFolderAction_->setVisible(false);
    connect(otherFolderAction_, &QAction::triggered, this, &MainWindow::watchAnotherFolder);

    // Part of the window, so that their shortcuts work wherever the focus is.
    addActions({detailsAction_, watchAction_, otherFolderAction_});
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    showContextMenu(menu, event->globalPos());
}

void MainWindow::showContextMenu(QMenu& menu, const QPoint& globalPosition) {
    if (!menu.isEmpty()) menu.addSeparator();
    menu.addActions({detailsAction_, watchAction_, otherFolderAction_});
    menu.exec(globalPosition);
}

void MainWindow::showDetails(bool open) {
    if (open == !details_->isHidden()) return;
    // Taken before the panel shows: showing it lays the window out at once.
    const int formHeight = formAreaHeight();
    details_->setVisible(open);
    fitBelowForm(formHeight);
}

int MainWindow::formAreaHeight() const {
    return height() - belowFormHeight_;
}

void MainWindow::fitBelowForm(int formHeight) {
    // The form's area keeps whatever height the user gave it: the window grows or shrinks by
    // what is shown below it alone.
    int below = 0;
    for (QWidget* part :
         {static_cast<QWidget*>(integrityWarning_), static_cast<QWidget*>(details_)}) {
        if (part->isHidden()) continue;
        const int partHeight =
            part->hasHeightForWidth() ? part->heightForWidth(width()) : part->sizeHint().height();
        part->setFixedHeight(partHeight);
        below += partHeight;
    }
    belowFormHeight_ = below;
    // The window's least height still counts a part just hidden until the layout is done
    // again; a resize before that stops at it once the part outgrows the form.
    ui_->FormLayout->activate();
    resize(width(), formHeight + below);
}

void MainWindow::watchToggled(bool watch) {
    if (!watch) return stopWatching();
    // A cancel or an error leaves the item as the watch is.
    if (!chooseWatchedFolder()) watchAction_->setChecked(watcher_ != nullptr);
}

void MainWindow::watchAnotherFolder() {
    chooseWatchedFolder();
}

bool MainWindow::chooseWatchedFolder() {
    // The folder of the loaded save first, then the folder watched last.
    QString proposed = watchedFolder_;
    if (!loadedFrom_.isEmpty()) proposed = QFileInfo(displayPath(loadedFrom_)).absolutePath();
    const std::optional<QString> folder = dialogs_.folderName(this, proposed);
    if (!folder) return false;
    auto watcher = std::make_unique<FolderWatcher>(nativePath(*folder));
    bool started = false;
    QList<QByteArray> saves;
    runHandler([&] {
        saves = watcher->start();
        started = true;
    });
    if (!started) return false;
    stopWatching();
    watcher_ = watcher.release();
    watcher_->setParent(this);
    connect(watcher_, &FolderWatcher::saveSettled, this, &MainWindow::loadSettledSave);
    connect(watcher_, &FolderWatcher::folderLost, this, &MainWindow::watchedFolderLost);
    // The watch goes on, more slowly: said once, as an error box says it.
    connect(watcher_, &FolderWatcher::limitReached, this, &MainWindow::showError);
    watchedFolder_ = *folder;
    lastWatchedSave_.clear();
    startSeries(saves);
    watchAction_->setChecked(true);
    otherFolderAction_->setVisible(true);
    showWatchStatus();
    return true;
}

void MainWindow::stopWatching() {
    if (watcher_) {
        watcher_->disconnect(this);
        // Later: this may run while the watcher reports.
        watcher_->deleteLater();
        watcher_ = nullptr;
    }
    nextSettledSave_.clear();
    lastWatchedSave_.clear();
    series_.reset();
    watchAction_->setChecked(false);
    otherFolderAction_->setVisible(false);
    showWatchStatus();
}

void MainWindow::watchedFolderLost(const QString& message) {
    stopWatching();
    showError(message);
}

void MainWindow::loadSettledSave(const QByteArray& path) {
    // A save that settles while another is loading (an error box open) waits; of several,
    // the newest, which settled last, is loaded.
    nextSettledSave_ = path;
    if (loadingSettledSave_) return;
    loadingSettledSave_ = true;
    while (!nextSettledSave_.isEmpty() && watcher_) {
        const QByteArray file = std::exchange(nextSettledSave_, QByteArray());
        const QString shown = displayPath(file);
        openFileName_ = shown;
        const std::optional<QString> failure = failureOf([&] { loadFile(file, shown); });
        // A save that changed while it was read (the game writing it again) is reported
        // again once it has settled: an error now would be about a half-written file.
        if (!watcher_->unchangedSinceSettled(file) && failure) continue;
        if (failure) {
            showError(*failure);
        } else {
            lastWatchedSave_ = QFileInfo(shown).fileName();
            lastWatchedTime_ = image_.fileTime();
            showSeriesPlace(file);
            showWatchStatus();
        }
    }
    loadingSettledSave_ = false;
}

namespace {

// The name of a save in the folder's series: its file name, as the watch line shows it.
std::string seriesName(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1).toStdString();
}

}  // namespace

core::ReloadParameters MainWindow::parametersOrInitial() const {
    try {
        return core::parseReloadParameters(
            fields_.days->text().toStdString(), fields_.sessions->text().toStdString(),
            fields_.minMinutes->text().toStdString(), decimalSeparator());
    } catch (const core::CoreError&) {
        return core::ReloadParameters{};
    }
}

void MainWindow::startSeries(const QList<QByteArray>& saves) {
    series_.emplace(1, parametersOrInitial());
    // An image of its own, so that the loaded save stays; its pages cost nothing unused.
    const auto image = std::make_unique<core::SaveImage>();
    for (const QByteArray& path : saves) {
        try {
            readSaveFile(*image, path);
            image->commitLoad();
            series_->addEarlier(core::seriesEntry(core::judgedRow(
                seriesName(path), {},
                core::readSave(image->data(), image->size(), image->decodeOutcome()),
                parametersOrInitial())));
        } catch (const AppError& e) {
            series_->addEarlier(
                core::seriesEntry(core::unloadedRow(seriesName(path), e.message().toStdString())));
        }
    }
}

void MainWindow::showSeriesPlace(const QByteArray& file) {
    if (!series_) return;
    series_->setParameters(parametersOrInitial());
    core::ReportRow row = core::judgedRow(
        seriesName(file), {}, core::readSave(image_.data(), image_.size(), image_.decodeOutcome()),
        parametersOrInitial());
    row.series = series_->add(core::seriesEntry(row));
    details_->showSeriesPlace(series_->oneGame() ? &row : nullptr);
    fitBelowForm(formAreaHeight());
}

void MainWindow::showWatchStatus() {
    if (!watcher_) {
        setWindowTitle(formTitle_);
        details_->showWatchStatus(QString());
        fitBelowForm(formAreaHeight());
        return;
    }
    QString status = QDir::toNativeSeparators(watchedFolder_);
    QString title = QString::fromLatin1(kAppTitle) + QStringLiteral(" — watching ") +
                    QDir(watchedFolder_).dirName();
    if (!lastWatchedSave_.isEmpty()) {
        const QString time =
            locale().toString(localDateTime(lastWatchedTime_), fileTimePattern(locale()));
        const QString last = QStringLiteral(", last: %1 at %2").arg(lastWatchedSave_, time);
        status += last;
        title += last;
    }
    setWindowTitle(title);
    details_->showWatchStatus(status);
    fitBelowForm(formAreaHeight());
}

}  // namespace vexmoor

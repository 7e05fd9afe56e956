// The window for every user: screen readers, dark desktop themes, the keyboard, and
// fields too narrow for their text.

#include <QAccessible>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <utility>

#include "tests/support/DarkTheme.h"
#include "tests/window/WindowFixture.h"

namespace vexmoor {
namespace {

using testing::greenSave;
using testing::redSave;
using testing::WindowTest;
using testing::yellowSave;

QString accessibleText(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(kind) : QStringLiteral("(not accessible)");
}

TEST_F(WindowTest, EveryFieldIsNamedAfterItsLabel) {
    struct Named {
        const char* field;
        const char* name;
        const char* label;        // the label a screen reader relates to the field
        const char* description;  // the unit beside the field
    } const fields[] = {
        {"Edit1", "Current turn (Текущий ход)", "Label2", ""},
        {"Edit5", "Year of the current turn (Год текущего хода)", nullptr, ""},
        {"Edit2", "Playing time (Время игры)", "Label3", ""},
        {"Edit3", "Reload counter (Перезагрузки)", "Label4", ""},
        {"Edit4", "Time per session (Время сессии)", "Label5", ""},
        {"Edit9", "Reload percentage (% перезагрузок)", "Label11", ""},
        {"CheckBox1", "Edited by C3MT (Редакт. в C3MT)", "Label13", ""},
        {"Edit6", "Duration of playing (Продолжительность игры)", "Label6", "days (дней)"},
        {"Edit7", "Max session per day (Макс. число сессий в день)", "Label8", ""},
        {"Edit8", "Min session time (Мин. время сессии)", "Label9", "minutes (минут)"},
        {"Edit10", "Max reloads (Макс. число перезагрузок)", "Label12", ""},
        {"Edit11", "Path of the loaded file (Путь к файлу)", nullptr, ""},
        {"Edit12", "Date (Дата)", "Label14", ""},
        {"Button1", "Load File", nullptr, ""},
        {"Button2", "Save File", nullptr, ""},
    };
    for (const Named& f : fields) {
        SCOPED_TRACE(f.field);
        QWidget* field = child(f.field);
        EXPECT_EQ(accessibleText(field, QAccessible::Name), QString::fromUtf8(f.name));
        EXPECT_EQ(accessibleText(field, QAccessible::Description),
                  QString::fromUtf8(f.description));
        if (!f.label) continue;
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(child(f.label));
        bool related = false;
        for (const auto& [other, relation] :
             QAccessible::queryAccessibleInterface(field)->relations(QAccessible::Label))
            related = related || other == label;
        EXPECT_TRUE(related);
    }

    // Every stop of the tab chain is told apart from the others by its name alone.
    QStringList names;
    QWidget* first = child("Button1");
    QWidget* w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus) names.append(accessibleText(w, QAccessible::Name));
        w = w->nextInFocusChain();
    } while (w != first && names.size() < 40);
    EXPECT_EQ(names.size(), 15);
    EXPECT_FALSE(names.contains(QString()));
    names.removeDuplicates();
    EXPECT_EQ(names.size(), 15);
}

// Contrast as the W3C accessibility guidelines measure it, 1 (alike) to 21.
double contrast(const QColor& a, const QColor& b) {
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Sets the application's palette for one test.
class ThemeForTest {
  public:
    explicit ThemeForTest(const QPalette& theme) : previous_(QApplication::palette()) {
        QApplication::setPalette(theme);
    }
    ~ThemeForTest() { QApplication::setPalette(previous_); }

  private:
    QPalette previous_;
};

class ThemeTest : public WindowTest {
  protected:
    // Every text of the window against the colour it is drawn on.
    void expectReadable(const char* when) const {
        SCOPED_TRACE(when);
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const QPalette& p = w->palette();
            const QColor parentFace = w->parentWidget()->palette().color(QPalette::Window);
            std::pair<QColor, QColor> textOn;
            if (auto* label = qobject_cast<QLabel*>(w))
                textOn = {p.color(QPalette::WindowText), label->autoFillBackground()
                                                             ? p.color(label->backgroundRole())
                                                             : parentFace};
            else if (qobject_cast<QLineEdit*>(w))
                textOn = {p.color(QPalette::Text), p.color(QPalette::Base)};
            else if (qobject_cast<QPushButton*>(w))
                textOn = {p.color(QPalette::ButtonText), p.color(QPalette::Button)};
            else if (qobject_cast<QGroupBox*>(w))
                textOn = {p.color(QPalette::WindowText), parentFace};
            else if (w == light())
                textOn = {p.color(QPalette::WindowText), p.color(QPalette::Button)};
            else
                continue;
            EXPECT_GE(contrast(textOn.first, textOn.second), 4.5)
                << w->objectName().toStdString() << ": " << textOn.first.name().toStdString()
                << " on " << textOn.second.name().toStdString();
        }
        // What the banner paints: its darkest or lightest pixel stands out from the yellow.
        const QImage banner = child("Label1")->grab().toImage();
        const QColor yellow(255, 255, 128);
        double best = 1;
        for (int y = 0; y < banner.height(); ++y)
            for (int x = 0; x < banner.width(); ++x)
                best = std::max(best, contrast(banner.pixelColor(x, y), yellow));
        EXPECT_GE(best, 4.5) << "banner text";
    }

    // Shows each colour of the light and checks the window at each.
    void expectReadableThroughALoad() {
        expectReadable("at start");
        load(writeSave("green.SAV", greenSave()));
        ASSERT_EQ(lightColor(), testing::kGreen);
        expectReadable("green light");
        load(writeSave("yellow.SAV", yellowSave()));
        ASSERT_EQ(lightColor(), testing::kYellow);
        expectReadable("yellow light");
        load(writeSave("red.SAV", redSave()));
        ASSERT_EQ(lightColor(), testing::kRed);
        expectReadable("red light");
    }
};

TEST_F(ThemeTest, TextReadsUnderALightTheme) {
    expectReadableThroughALoad();
}

TEST_F(ThemeTest, TextReadsUnderADarkTheme) {
    const ThemeForTest dark(vexmoor::testing::darkTheme());
    start("ru_RU");
    expectReadableThroughALoad();
    // The parameters stay blue: blue is the strongest of their text's colour channels.
    const QColor parameter = edit("Edit6")->palette().color(QPalette::Text);
    EXPECT_GT(parameter.blue(), std::max(parameter.red(), parameter.green()));
}

TEST_F(ThemeTest, TextReadsAfterTheThemeTurnsDark) {
    load(writeSave("yellow.SAV", yellowSave()));
    const ThemeForTest dark(vexmoor::testing::darkTheme());
    QApplication::processEvents();
    expectReadable("after the change");
}

TEST_F(WindowTest, DateShowsItsStartAndALongPathItsFileName) {
    start("en_US");
    const QString deep =
        QStringLiteral("Civ3 saves of a whole competition season/Game of the Month");
    ASSERT_TRUE(QDir(folder.path()).mkpath(deep));
    const QString path = writeSave(deep + QStringLiteral("/Rome of Caesar, turn 230.SAV"),
                                   yellowSave(), QDateTime(QDate(2012, 11, 14), QTime(21, 5, 32)));
    load(path);
    ASSERT_EQ(text("Edit12"), "11/14/2012 9:05:32 PM");
    // The field scrolls its text so that the cursor is seen: at 0 the day and month are.
    EXPECT_EQ(edit("Edit12")->cursorPosition(), 0);
    // Of a path, the file's name at its end matters most.
    ASSERT_EQ(text("Edit11"), path);
    EXPECT_EQ(edit("Edit11")->cursorPosition(), path.size());
}

TEST_F(WindowTest, ReturnOrEnterPressesTheFocusedButton) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const char* name : {"Button1", "Button2"}) {
            QWidget* button = child(name);
            button->setFocus();
            QTest::keyClick(button, key);
        }
    }
    EXPECT_EQ(dialogs.openProposals.size(), 2);
    EXPECT_EQ(dialogs.saveProposals.size(), 2);

    // Return in a field presses no button.
    QTest::keyClick(edit("Edit6"), Qt::Key_Return);
    QTest::keyClick(edit("Edit11"), Qt::Key_Return);
    EXPECT_EQ(dialogs.openProposals.size(), 2);
    EXPECT_EQ(dialogs.saveProposals.size(), 2);
}

}  // namespace
}  // namespace vexmoor

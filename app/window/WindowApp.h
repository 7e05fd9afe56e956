#pragma once

class QLocale;
class QTranslator;

namespace vexmoor {

// Loads Qt's own translations (file dialogs, message box buttons, the fields' context
// menu) for the languages of locale from Qt's translations folder into translator.
// False when none is installed for them; English needs none.
bool loadQtTranslations(QTranslator& translator, const QLocale& locale);

// Starts the application with its main window and runs the event loop until the window
// is closed. argv may hold one file to load at once.
int runWindowApp(int& argc, char** argv);

}  // namespace vexmoor

#include <QCoreApplication>
#include "Cli.h"
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return vexmoor::runCommand(app.arguments().mid(1));
}

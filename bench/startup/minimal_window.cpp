// The least a Qt window program does: one empty QMainWindow, shown. The floor that the
// window program's start-up is measured against.

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(1148, 756);
    window.show();
    return application.exec();
}

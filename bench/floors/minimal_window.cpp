// The start-up benches' floor: a program on QtWidgets alone that shows one empty main window
// and ends at the event loop's first turn, as the program does under QUORVANE_EXIT_WHEN_SHOWN.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}

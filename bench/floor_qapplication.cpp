// The floor of a command-line open: a bare Qt Widgets program that starts and exits.
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    return 0;
}

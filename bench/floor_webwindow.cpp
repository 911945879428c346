// The floor of the main window: a Qt Widgets program that shows a QMainWindow holding a QWebView,
// as the launcher's window holds its web pages. The shown probe ends it once it is painted.
#include <QApplication>
#include <QMainWindow>
#include <QWebView>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QWebView(&window));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}

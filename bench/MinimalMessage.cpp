// The floor for start-up: a Qt Widgets program that shows one message box and nothing else.
#include <QApplication>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMessageBox::information(nullptr, QStringLiteral("Minimal"), QStringLiteral("Ahoj"));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The smallest Qt window program: the yardstick for the tool's start-up.
// Built a second time with CONNECT_WIDGETS: the connect screen's five widgets
// and nothing else, which tells what showing text costs Qt by itself.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare");
#ifdef CONNECT_WIDGETS
    auto* grid = new QGridLayout(&window);
    grid->addWidget(new QLabel("Enter COM port number:"), 0, 0);
    grid->addWidget(new QLineEdit("3"), 0, 1);
    grid->addWidget(new QLabel("Enter COM port speed:"), 1, 0);
    grid->addWidget(new QLineEdit("9600"), 1, 1);
    grid->addWidget(new QPushButton("OK"), 2, 0);
#endif
    window.show();
    QTimer::singleShot(0, [] {
        std::puts("shown");
        std::fflush(stdout);
    });
    return app.exec();
}

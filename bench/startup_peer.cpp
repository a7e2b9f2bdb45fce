// SPDX-License-Identifier: GPL-3.0-or-later
// The yardstick for start-up time: a minimal Qt Widgets program that shows
// one empty window.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("peer"));
    window.resize(355, 302);
    window.show();
    return app.exec();
}

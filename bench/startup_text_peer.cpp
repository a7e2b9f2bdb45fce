// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of start-up for a window that shows text: a bare QTableWidget
// with its header texts. An empty window starts no font system; this one
// does, as every window of the program must, and nothing more.
#include <QApplication>
#include <QStringList>
#include <QTableWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTableWidget table(1, 2);
    table.setWindowTitle(QStringLiteral("text peer"));
    table.setHorizontalHeaderLabels({QStringLiteral("Anglicky"), QStringLiteral("Česky")});
    table.resize(355, 302);
    table.show();
    return app.exec();
}

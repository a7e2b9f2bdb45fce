#pragma once
// The drill window: one flash card at a time.
#include <QWidget>

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* owner);

    // Assembles the question pool from the main window's drill options and
    // shows the first item.
    void BuildPool();
};

extern TForm3* Form3;

#pragma once
// A pair of small arrow buttons, one above the other, with no value of its own: the upper one
// reports UpClick, the lower one DownClick (both repeat while held).
#include <QWidget>

class QToolButton;

class TSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TSpinButton(QWidget* parent = nullptr);

    QToolButton* UpButton;
    QToolButton* DownButton;

signals:
    void UpClick();
    void DownClick();
};

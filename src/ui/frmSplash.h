#pragma once

#include <QTimer>
#include <QWidget>

// The start-up picture: borderless, on top of every window without taking the focus, closed by
// the main window's load step or by its own timer, whichever comes first.
class frmSplash : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 382;
    static constexpr int kHeight = 220;
    static constexpr int kTimeoutMs = 2500;

    explicit frmSplash(QWidget *parent = nullptr);

    // The load step: placed by centreForm, then shown without moving, resizing or the focus.
    void load();

public Q_SLOTS:
    // The timer's tick: the normal pointer, and the splash closes.
    void Timer1_Timer();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QTimer m_timer;
};

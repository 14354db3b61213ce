#pragma once

#include <QProxyStyle>

// The program's style: the platform's own, with three savings for the first showing of the
// main window. The menu bar's extension button gets its icon when the button is first drawn:
// reading it at once would load every image plugin to recognise one small picture, and the
// button only shows when the menus do not fit. A line edit's frame is drawn once for each size
// and state and copied from then on: the profile tab shows a dozen alike. And the tab widget's
// frame is drawn in bands of rows, which keeps its strokes off Qt's worker threads. The last two
// only over the styles known to draw those frames from their option alone: another may animate
// a frame from its widget.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ProgramStyle();

    // Makes it the application's style, once; before the first window, so nothing is polished
    // twice.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    void drawInBands(PrimitiveElement element, const QStyleOption &option, QPainter &painter,
                     const QWidget *widget) const;

    // The platform's style is one of those known to draw frames from their option alone.
    bool m_knownBase = false;
};

#pragma once

#include <QProxyStyle>

// The program's style: the platform's own, except that the menu bar's extension button gets its
// icon when the button is first drawn. Reading that icon at once would load every image plugin
// to recognise one small picture, and the button only shows when the menus do not fit.
class ProgramStyle : public QProxyStyle
{
    Q_OBJECT
public:
    ProgramStyle() = default;

    // Makes it the application's style, once; before the first window, so nothing is polished
    // twice.
    static void install();

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};

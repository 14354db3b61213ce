#pragma once

#include <QDialog>

class QLabel;

// The about box: the program's picture, its version line, the publisher's lines and the legal
// notice. Modal; OK closes it.
class frmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    // "Quorvane Version " and the build's own version number.
    static QString versionLine();

private:
    QLabel *lblVersion = nullptr;
};

/*
 * Builds the whole about box in its constructor: a grid with the picture, the text lines and the
 * OK button in the top row and the legal notice below them. Sizes are taken from the font in use,
 * and the window is fitted and centred once its texts are final.
 */
#include "ui/frmAbout.h"

#include "app/clsMain.h"
#include "ui/AccessibleNames.h"
#include "ui/CentreWindow.h"
#include "ui/IconFrames.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About Quorvane"));
    setModal(true);

    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    AccessibleNames::name(*picture, QStringLiteral("Quorvane"));
    // Three text lines high, so the picture keeps its proportion to the text when the font
    // changes.
    const int side = fontMetrics().height() * 3;
    picture->setPixmap(IconFrames::picture(0, side));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    // Each label becomes a child of the dialog, which deletes it; the layouts only place it.
    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    // This text stands in until versionLine() replaces it at the end of the constructor.
    lblVersion = label("lblVersion", QStringLiteral("Version"));
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    auto *lines = new QVBoxLayout;
    lines->addWidget(lblVersion);
    lines->addWidget(label("Label2", QStringLiteral("For Windows 95 or WindowNT")));
    lines->addWidget(label("Label3", clsMain::rightsLine()));
    lines->addWidget(label("Label7", QStringLiteral("http://www.quorvane.example/")));
    lines->addSpacing(fontMetrics().height() / 2);
    lines->addWidget(label("Label5", QStringLiteral("Distributed by Quorvane Software")));
    lines->addWidget(label("Label6", QStringLiteral("http://www.quorvane.example/download/")));
    // Takes the spare height, so the lines stay together at the top beside the picture.
    lines->addStretch(1);

    auto *btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);

    auto *lblWarning = label(
        "lblWarning",
        QStringLiteral(
            "Warning: this computer program is protected by copyright law and "
            "international treaties. Unauthorised reproduction or distribution of this "
            "program, or any portion of it, may result in severe civil and criminal "
            "penalties, and will be prosecuted to the maximum extent possible under the law."));
    lblWarning->setWordWrap(true);
    lblWarning->setFrameShape(QFrame::StyledPanel);
    lblWarning->setMargin(fontMetrics().height() / 3);

    auto *grid = new QGridLayout(this);
    grid->addWidget(picture, 0, 0);
    grid->addLayout(lines, 0, 1);
    grid->addWidget(btnOk, 0, 2, Qt::AlignTop);
    // Row 1, spanning all three columns.
    grid->addWidget(lblWarning, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // The notice wraps within the width of the lines above it.
    lblWarning->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    // Holds the dialog at the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // The load step.
    lblVersion->setText(versionLine());
    // The order matters: the version text decides the size, and centring needs the final size.
    adjustSize();
    centreWindow(*this);
}

QString frmAbout::versionLine()
{
    // Each arg() fills the lowest marker left, so the order is major, minor, patch: 2, 0 and 5
    // would give "Quorvane Version 2.0.5".
    return QStringLiteral("Quorvane Version %1.%2.%3")
        .arg(QUORVANE_VERSION_MAJOR)
        .arg(QUORVANE_VERSION_MINOR)
        .arg(QUORVANE_VERSION_PATCH);
}

/*
 * Shows, as read-only text, what the core makes of a profile for the engines in the current list.
 * The text is made once, in the constructor, so later changes to the profile or the list appear
 * only in a new window.
 */
#include "ui/frmPreview.h"

#include "app/clsMain.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Qt::Window makes this a window of its own even with a parent. It deletes itself on closing, so
// it has to be created with new and not be used after that.
frmPreview::frmPreview(clsMain &core, const SiteProfile &profile, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("Preview"));
    setAttribute(Qt::WA_DeleteOnClose);

    QVector<EngineRecord> engines;
    // Every row of the list is copied, whatever its state, and the core is left to judge which can
    // be sent.
    const EngineList &list = core.selection().list();
    for (int row = 0; row < list.count(); ++row)
        engines.push_back(list.recordAt(row));
    int unsendable = 0;
    const QString text = QString::fromUtf8(core.previewText(profile, engines, &unsendable));

    txtPreview = new QPlainTextEdit(this);
    txtPreview->setObjectName(QStringLiteral("txtPreview"));
    txtPreview->setReadOnly(true);
    // Long request lines scroll sideways, so a line on screen is a line of the text.
    txtPreview->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtPreview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    txtPreview->setPlainText(text);
    // Wide enough for a usual request line at the font in use.
    txtPreview->setMinimumSize(txtPreview->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 90,
                               txtPreview->fontMetrics().lineSpacing() * 24);

    cmdCopy = new QPushButton(QStringLiteral("Copy to C&lipboard"), this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    // Copies the whole text, even if only part of it is selected.
    connect(cmdCopy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(txtPreview->toPlainText()); });
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setDefault(true);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtPreview);
    layout->addLayout(buttons);
    setTabOrder(txtPreview, cmdCopy);
    setTabOrder(cmdCopy, cmdClose);
}

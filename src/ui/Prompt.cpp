/*
 * Boxes are answered in show and file requests in fileName. Each first looks for an installed
 * answerer function and, finding one, returns its answer without opening a window; otherwise it
 * runs the Qt dialog and waits for the user. message, ask and confirm only fill in a Box and
 * interpret the button that comes back. The answerers are process-wide, so one that is set stays
 * in force until another, or an empty function, replaces it.
 */
#include "ui/Prompt.h"

#include <QFileDialog>
#include <QPushButton>

namespace {

// Created on first use and returned by reference, so that setBoxAnswerer can assign to it.
Prompt::BoxAnswerer &boxAnswerer()
{
    static Prompt::BoxAnswerer answerer;
    return answerer;
}

Prompt::FileAnswerer &fileAnswerer()
{
    static Prompt::FileAnswerer answerer;
    return answerer;
}

QMessageBox::Icon qtIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Exclamation:
        return QMessageBox::Warning;
    case Prompt::Icon::Critical:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    case Prompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

namespace Prompt {

namespace {

QMessageBox::StandardButton show(QWidget *parent, const Box &box)
{
    if (boxAnswerer())
        return boxAnswerer()(box);
    // The temporary pointer lives until the end of this statement: the dialog exists while exec
    // waits and is destroyed straight after, without waiting for its parent.
    return QMessageBox::StandardButton(newDialog(box, parent)->exec());
}

} // namespace

QString applicationTitle()
{
    return QStringLiteral("Quorvane");
}

QMessageBox::StandardButton message(QWidget *parent, const QString &text, Icon icon,
                                    QMessageBox::StandardButtons buttons, const QString &title)
{
    return show(parent,
                Box {text, title.isEmpty() ? applicationTitle() : title, icon, buttons, QString()});
}

std::unique_ptr<QMessageBox> newDialog(const Box &box, QWidget *parent)
{
    auto dialog =
        std::make_unique<QMessageBox>(qtIcon(box.icon), box.title, box.text, box.buttons, parent);
    dialog->setObjectName(QStringLiteral("Prompt"));
    // button() gives null when the box has no Yes button, and yesText then has no effect.
    if (!box.yesText.isEmpty())
        if (QAbstractButton *yes = dialog->button(QMessageBox::Yes))
            yes->setText(box.yesText);
    return dialog;
}

bool confirm(QWidget *parent, const QString &text, const QString &yesText)
{
    Box box {text, applicationTitle(), Icon::Question, QMessageBox::Yes | QMessageBox::Cancel,
             yesText};
    // Cancel, Escape and the close box all count as a refusal, since only Yes compares equal.
    return show(parent, box) == QMessageBox::Yes;
}

bool ask(QWidget *parent, const QString &text)
{
    return message(parent, text, Icon::Question, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

QString fileName(QWidget *parent, const FileRequest &request)
{
    if (fileAnswerer())
        return fileAnswerer()(request);
    // folder is tested before save, so a request with both set asks for a directory.
    if (request.folder)
        return QFileDialog::getExistingDirectory(parent, request.caption, request.directory);
    const QFileDialog::Options options = QFileDialog::DontConfirmOverwrite;
    if (request.save)
        return QFileDialog::getSaveFileName(parent, request.caption, request.directory,
                                            request.filter, nullptr, options);
    return QFileDialog::getOpenFileName(parent, request.caption, request.directory, request.filter,
                                        nullptr, options);
}

void setBoxAnswerer(BoxAnswerer answerer)
{
    boxAnswerer() = std::move(answerer);
}

void setFileAnswerer(FileAnswerer answerer)
{
    fileAnswerer() = std::move(answerer);
}

} // namespace Prompt

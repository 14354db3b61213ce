#include "ui/Prompt.h"

#include <QFileDialog>

namespace {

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

QString applicationTitle()
{
    return QStringLiteral("Quorvane");
}

QMessageBox::StandardButton message(QWidget *parent, const QString &text, Icon icon,
                                    QMessageBox::StandardButtons buttons, const QString &title)
{
    Box box {text, title.isEmpty() ? applicationTitle() : title, icon, buttons};
    if (boxAnswerer())
        return boxAnswerer()(box);
    QMessageBox dialog(qtIcon(icon), box.title, text, buttons, parent);
    dialog.setObjectName(QStringLiteral("Prompt"));
    return QMessageBox::StandardButton(dialog.exec());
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

#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The one seam through which the windows ask and tell the user: message boxes and the file
// dialog. By default they are the real Qt dialogs; a test may answer them instead.
namespace Prompt {

enum class Icon { None, Information, Exclamation, Critical, Question };

struct Box {
    QString text;
    QString title;
    Icon icon = Icon::None;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QString yesText; // the Yes button's caption when it says more than "Yes"
};

struct FileRequest {
    bool save = false;
    bool folder = false; // a folder to write into, not a file
    QString caption;
    QString directory;
    QString filter;
};

// A box: the text with its icon and buttons under the program's title unless another is given;
// the button the user chose (Escape and the close box give the escape button's answer).
QMessageBox::StandardButton message(QWidget *parent, const QString &text, Icon icon,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    const QString &title = QString());

// A question with Yes and No: true for Yes.
bool ask(QWidget *parent, const QString &text);

// A question whose Yes button reads yesText (for example "&Continue"), and Cancel: true for
// the first.
bool confirm(QWidget *parent, const QString &text, const QString &yesText);

// The real box as the user sees it, not yet shown.
std::unique_ptr<QMessageBox> newDialog(const Box &box, QWidget *parent);

// The file dialog: the chosen path, empty when cancelled. It asks nothing about an existing
// file and adds no extension: the callers ask their own questions.
QString fileName(QWidget *parent, const FileRequest &request);

// The program's title on every box that gives none of its own.
QString applicationTitle();

// Tests: answer the boxes and file dialogs in place of the user; an empty function brings the
// real dialogs back.
using BoxAnswerer = std::function<QMessageBox::StandardButton(const Box &)>;
using FileAnswerer = std::function<QString(const FileRequest &)>;
void setBoxAnswerer(BoxAnswerer answerer);
void setFileAnswerer(FileAnswerer answerer);

} // namespace Prompt
